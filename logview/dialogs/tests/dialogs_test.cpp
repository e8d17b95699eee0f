// The clear, options and history dialogs, driven as a person would: what
// they show of their values and settings, and what OK gives back or writes.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/clear_dlg.h"
#include "dialogs/log_history_dlg.h"
#include "dialogs/log_options_dlg.h"
#include "hb_pictures.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Runs each dialog modally on top of the LogModule fixture, with a script that works the controls
// while run_modal is active. The script notes checked boxes, list rows or enabled states in locals
// and presses OK or Cancel; after run_modal returns, the test compares those locals, the dialog's
// fields and the stored settings. The popup window that serves as owner is made after the base's
// set-up and destroyed before its tear-down.
class LogDialogs : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    owner = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner);
    LogModule::TearDown();
  }
  HWND owner = nullptr;
};

// Sends only the notice of a click. The button's own mark doesn't change by it, so the scripts set
// marks with CheckDlgButton.
void press(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// Minute and second are fixed at 12 and 30, so a time moved to the end of the day can be told from
// an untouched one.
SYSTEMTIME day(WORD year, WORD month, WORD d, WORD hour) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = d;
  t.wHour = hour;
  t.wMinute = 12;
  t.wSecond = 30;
  return t;
}

TEST_F(LogDialogs, ClearLogTakesTheWholeChosenDay) {
  clear_dlg dialog;
  dialog.all_records = true;
  dialog.date = day(2026, 3, 14, 9);
  // Both start at the opposite of what is expected, so the test fails if the script never runs.
  bool picker_at_start = true, picker_after_click = false;
  hbtest::modal_script script([&](HWND d, int) {
    EXPECT_TRUE(checked(d, 1008));
    EXPECT_FALSE(checked(d, 1010));
    picker_at_start = IsWindowEnabled(GetDlgItem(d, 1012));
    EXPECT_TRUE(hbtest::matches_reference(d, "clear_log"));
    // The marks are changed first and the click is told afterwards, because the dialog is to
    // enable the picker for the new choice.
    CheckDlgButton(d, 1008, BST_UNCHECKED);
    CheckDlgButton(d, 1010, BST_CHECKED);
    press(d, 1010);
    picker_after_click = IsWindowEnabled(GetDlgItem(d, 1012));
    // 15:12:30 is a time of day that must not survive OK.
    SYSTEMTIME other = day(2026, 2, 1, 15);
    SendDlgItemMessageA(d, 1012, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&other));
    press(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(owner), IDOK);
  EXPECT_FALSE(picker_at_start);
  EXPECT_TRUE(picker_after_click);
  EXPECT_FALSE(dialog.all_records);
  const SYSTEMTIME& t = dialog.date;
  // 15:12:30 on 1 February comes back as the last millisecond of that same day.
  EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}),
            std::vector<int>({2026, 2, 1, 23, 59, 59, 999}));
}

TEST_F(LogDialogs, ClearLogCancelledKeepsItsValues) {
  clear_dlg dialog;
  dialog.all_records = false;
  dialog.date = day(2025, 12, 31, 8);
  hbtest::modal_script script([&](HWND d, int) {
    EXPECT_TRUE(checked(d, 1010));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1012)));
    // The choice is turned round before Cancel, so a dialog that stored it anyway would give
    // all_records as true.
    CheckDlgButton(d, 1010, BST_UNCHECKED);
    CheckDlgButton(d, 1008, BST_CHECKED);
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(owner), IDCANCEL);
  EXPECT_FALSE(dialog.all_records);
  // An hour of 23 would show that the day had been stretched to its end as on OK.
  EXPECT_EQ(dialog.date.wHour, 8);
}

// Each row: the stored settings, the boxes checked at start, and what OK
// writes back after the script's clicks.
TEST_F(LogDialogs, CustomizeShowsAndWritesTheSettingsInTheirForm) {
  struct stored_setting {
    const char* key;
    const char* stored;  // null: missing
    const char* written;
  };
  struct options_case {
    const char* what;
    std::vector<stored_setting> settings;
    std::vector<int> checked;
    std::vector<int> clicks;  // boxes and radios the person clicks before OK
  };
  // A changed value keeps its family of spelling: "Y" turned off becomes "n", "TRUE" becomes
  // "false" and "1" becomes "0". A missing key or an unknown word is written as "yes".
  const options_case cases[] = {
      {"missing or unknown words read as true",
       {{"ResolveIP", nullptr, "yes"},
        {"ShowPortAliase", "maybe", "yes"},
        {"ShowIconForFile", "", "yes"},
        {"ShowShortFileName", nullptr, "yes"},
        {"GridLines", nullptr, "yes"},
        {"SizeUnit", nullptr, "auto"}},
       {1036, 1038, 1053, 1047, 1046},
       {}},
      {"false in every form, the unit in capitals",
       {{"ResolveIP", "0", "0"},
        {"ShowPortAliase", "n", "n"},
        {"ShowIconForFile", "False", "false"},
        {"ShowShortFileName", "no", "no"},
        {"GridLines", "0", "0"},
        {"SizeUnit", "KBYTE", "auto"}},
       {1035, 1037, 1054, 1047},
       {}},
      {"clicks written in the stored spelling",
       {{"ResolveIP", "1", "0"},
        {"ShowPortAliase", "Y", "n"},
        {"ShowIconForFile", "TRUE", "false"},
        {"ShowShortFileName", "1", "0"},
        {"GridLines", "0", "1"},
        {"SizeUnit", "mbyte", "kbyte"}},
       {1036, 1038, 1053, 1052},
       {1035, 1037, 1053, 1054, 1046, 1051}},
  };
  // The ids found checked are gathered in this order and compared as a sequence, so each case has
  // to list its own the same way, 1047 before 1046.
  const std::vector<int> all = {1036, 1035, 1038, 1037, 1053, 1054, 1047, 1050, 1051, 1052, 1046};
  for (const options_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gives all six keys, so no value is left over from the case before.
    for (const stored_setting& s : c.settings) set_setting(s.key, s.stored);
    log_options_dlg dialog;
    std::vector<int> shown;
    hbtest::modal_script script([&](HWND d, int) {
      for (int id : all)
        if (checked(d, id)) shown.push_back(id);
      for (int id : c.clicks) {
        // These three are check boxes, which a click toggles; the other ids are radio buttons.
        const bool radio = id != 1053 && id != 1054 && id != 1046;
        if (radio) {
          // A radio click checks it and clears its group.
          const int group[][4] = {{1036, 1035}, {1038, 1037}, {1047, 1050, 1051, 1052}};
          // The shorter groups are filled up with 0, which stands for no control and is skipped
          // when the group is cleared.
          for (const auto& g : group)
            if (std::find(std::begin(g), std::end(g), id) != std::end(g))
              for (int other : g)
                if (other) CheckDlgButton(d, other, BST_UNCHECKED);
          CheckDlgButton(d, id, BST_CHECKED);
        } else {
          CheckDlgButton(d, id, checked(d, id) ? BST_UNCHECKED : BST_CHECKED);
        }
      }
      press(d, IDOK);
      return false;
    });
    EXPECT_EQ(dialog.run_modal(owner), IDOK);
    // The ids were gathered before the clicks, so this compares the opening state alone.
    EXPECT_EQ(shown, c.checked);
    // In the third case the click checks 1054, whose key is its opposite, so ShowShortFileName
    // goes from "1" to "0".
    for (const stored_setting& s : c.settings) EXPECT_EQ(setting(s.key), s.written) << s.key;
  }
}

TEST_F(LogDialogs, CustomizeDefaultsStayInTheDialogUntilOk) {
  set_setting("GridLines", "no");
  set_setting("ResolveIP", "no");
  set_setting("SizeUnit", "byte");
  log_options_dlg dialog;
  std::vector<int> shown;
  hbtest::modal_script script([&](HWND d, int) {
    // The defaults clear this box, so the test also sees them take a mark away and not only set
    // some.
    CheckDlgButton(d, 1054, BST_CHECKED);
    press(d, 1055);
    for (int id : {1036, 1035, 1038, 1037, 1053, 1054, 1047, 1050, 1051, 1052, 1046})
      if (checked(d, id)) shown.push_back(id);
    EXPECT_TRUE(IsWindow(d));
    // Asked while the dialog is still open: the defaults must not have reached the file yet.
    EXPECT_EQ(setting("GridLines"), "no");
    EXPECT_TRUE(hbtest::matches_reference(d, "customize_defaults"));
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(owner), IDCANCEL);
  EXPECT_EQ(shown, (std::vector<int>{1036, 1038, 1053, 1047, 1046}));
  // The old words are still there after Cancel, though the dialog last showed the defaults.
  EXPECT_EQ(setting("GridLines"), "no");
  EXPECT_EQ(setting("SizeUnit"), "byte");
}

TEST_F(LogDialogs, HistoryMarksTheLinesThatTellOfErrors) {
  std::filesystem::create_directories(folder + "log");
  // Binary mode keeps the line ends as written, so the reader meets both CRLF and LF.
  std::ofstream(folder + "log/hb_data.log", std::ios::binary)
      << "12:00:01   database opened\r\n"
      << "12:00:02   Query FAILED\twith code 5\r\n"
      << "12:00:03   can't open table\n"
      << "12:00:04   Error in statement\n"
      << "12:00:05   records: 12\n";
  log_history_dlg dialog;
  struct row {
    int image;
    std::string text;
    // EXPECT_EQ needs this to compare the two vectors of rows.
    bool operator==(const row&) const = default;
  };
  std::vector<row> rows;
  std::string chosen;
  int event_width = 0, list_width = 0, first_width = 0;
  hbtest::modal_script script([&](HWND d, int) {
    HWND list = GetDlgItem(d, 1015);
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[1024] = {};
      LVITEMA item{};
      item.mask = LVIF_IMAGE | LVIF_TEXT;
      item.iItem = i;
      item.iSubItem = 1;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      // The icon belongs to the item itself, so it is asked for separately, with sub-item 0.
      LVITEMA image{};
      image.mask = LVIF_IMAGE;
      image.iItem = i;
      SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&image));
      rows.push_back({image.iImage, text});
    }
    RECT client{};
    GetClientRect(list, &client);
    list_width = client.right;
    first_width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
    event_width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0));
    LVITEMA select{};
    select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The list notifies the dialog before this call returns, so the line's field can be read right
    // after it. Row 1 is the line written with a tab.
    SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
    char text[1024] = {};
    GetDlgItemTextA(d, 1043, text, sizeof text);
    chosen = text;
    EXPECT_TRUE(hbtest::matches_reference(d, "log_history"));
    press(d, IDOK);
    return false;
  });
  dialog.run_modal(owner);
  // "FAILED", "can't" and "Error" give image 0 whatever their case, the other two lines give -1,
  // and the tab has become a space.
  const std::vector<row> expected = {{-1, "12:00:01   database opened"},
                                     {0, "12:00:02   Query FAILED with code 5"},
                                     {0, "12:00:03   can't open table"},
                                     {0, "12:00:04   Error in statement"},
                                     {-1, "12:00:05   records: 12"}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(chosen, "12:00:02   Query FAILED with code 5");
  EXPECT_EQ(first_width, 20);
  // The first column's 20 pixels and 20 more are left free.
  EXPECT_EQ(event_width, list_width - 40);
}

TEST_F(LogDialogs, HistoryWithoutItsFileIsEmpty) {
  log_history_dlg dialog;
  // Starts at -1, so that 0 can only come from the list.
  int count = -1;
  hbtest::modal_script script([&](HWND d, int) {
    count = static_cast<int>(SendDlgItemMessageA(d, 1015, LVM_GETITEMCOUNT, 0, 0));
    press(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(owner), IDOK);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace logtest
