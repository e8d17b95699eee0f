// The cleanup dialogs opened and driven as the user does, with the
// sections "Cleaner" and "TableCustomize" of hb_data.ini they write.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "dialogs/cleanup_dialogs.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "resource_ids.h"
#include "ui/check_list_ctrl.h"
#include <commctrl.h>

namespace {

using enginetest::click;
using enginetest::dialog_driver;

// The tests seed the ini file, run a cleanup dialog and check what its controls showed and what
// was written. A modal dialog blocks in its run call, so a dialog_driver callback is set up
// beforehand: it gets the dialog's window and a step number, acts as the user, and returns true to
// be called again or false when it is done. Checks of controls therefore sit in the callback, and
// most checks of the ini file follow the run call. The last tests open the modeless run dialog,
// where messages are pumped after a click so that the settings dialog and the closing are carried
// through.
std::string caption_of(HWND window) {
  char text[128] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool is_checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

class CleanupDialogs : public enginetest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    enginetest::use_engine_resources();
  }
  // Gives the value back as text, so the expectations pin the exact spelling written, such as
  // "yes" or "864000".
  std::string cleaner(const char* key) { return ini("Cleaner", key); }
  // The file name is appended directly, so folder has to end with a separator.
  void write_log_ini(const std::string& text) { hbtest::write_file(folder + "hb_log.ini", text); }
  // The row travels in the message's wParam and the column in iSubItem. The control copies the
  // text into the local buffer, so a cell longer than 127 characters would come back cut.
  std::string list_cell(HWND list, int row, int column) {
    char text[128] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
  }
};

// A stored mode of 2 finds no button to check, because the template used here has no "ask" choice.
// OK with neither button checked still has to save a mode, and saves 1; only the keep button leads
// to 0, as a later test shows.
TEST_F(CleanupDialogs, ModeTwoWithTheDefaultTemplateChecksNeitherModeAndOkWritesModeOne) {
  set_ini("Cleaner", "CleanerMode", "2");
  cleaner_options_dlg dialog;
  dialog_driver driver([&](HWND d, int step) {
    EXPECT_EQ(GetDlgItem(d, IDC_MODE_ASK) != nullptr, false);
    EXPECT_FALSE(is_checked(d, IDC_MODE_DELETE));
    EXPECT_FALSE(is_checked(d, IDC_MODE_KEEP));
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(cleaner("CleanerMode"), "1");
}

// The ini file stores the age limit in seconds while the dialog shows days: 172800 / 86400 is the
// 2 shown at first, and the 10 typed later is saved as 10 * 86400 = 864000.
TEST_F(CleanupDialogs, OkWritesTheLimitsThatAreChecked) {
  set_ini("Cleaner", "CleanerMode", "1");
  set_ini("Cleaner", "EnableExpiredTime", "no");
  set_ini("Cleaner", "TableExpiredTime", "172800");
  set_ini("Cleaner", "EnableMaxRecords", "yes");
  set_ini("Cleaner", "TableMaxRecords", "2000");
  set_ini("Cleaner", "EnableDBSize", "yes");
  set_ini("Cleaner", "MaxDBSize", "50");
  cleaner_options_dlg dialog;
  dialog_driver driver([&](HWND d, int step) {
    // Each click ends its step, so the next step looks at the controls as the dialog left them
    // after handling it.
    switch (step) {
      case 0: {
        char text[16] = {};
        GetDlgItemTextA(d, IDC_DAYS, text, sizeof text);
        EXPECT_STREQ(text, "2");  // a disabled limit still shows its number
        EXPECT_FALSE(enabled(d, IDC_DAYS));
        EXPECT_TRUE(enabled(d, IDC_RECORDS));
        EXPECT_FALSE(enabled(d, IDC_CUSTOMIZE));
        EXPECT_FALSE(enabled(d, IDC_DAYS_SPIN));
        EXPECT_TRUE(enabled(d, IDC_RECORDS_SPIN));
        {
          // Each spin steps its own edit within the limits the dialog allows.
          struct { int spin, edit, low, high; } spins[] = {{IDC_DAYS_SPIN, IDC_DAYS, 1, 366},
                                                           {IDC_RECORDS_SPIN, IDC_RECORDS, 1000, 10000000},
                                                           {IDC_DB_SIZE_SPIN, IDC_DB_SIZE, 5, 1000}};
          // A missing spin is reported and skipped, so the other two are still checked.
          for (const auto& sp : spins) {
            HWND spin = GetDlgItem(d, sp.spin);
            EXPECT_TRUE(spin) << sp.spin;
            if (!spin) continue;
            // The buddy is the edit a spin writes its number to; a spin tied to the wrong edit
            // would change another limit.
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), GetDlgItem(d, sp.edit));
            int low = 0, high = 0;
            // The 32-bit message fills both ends through pointers. The older range message packs
            // them into 16-bit halves, which could not hold 10000000.
            SendMessageA(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
            EXPECT_EQ(low, sp.low);
            EXPECT_EQ(high, sp.high);
          }
        }
        // Compared before the first click, while the dialog still shows the seeded settings.
        EXPECT_TRUE(hbtest::matches_reference(d, "cleaner_options_dialog"));
        click(d, IDC_ENABLE_DAYS);
        return true;
      }
      case 1:
        EXPECT_TRUE(enabled(d, IDC_DAYS));
        SetDlgItemTextA(d, IDC_DAYS, "10");
        SetDlgItemTextA(d, IDC_RECORDS, "5000");
        click(d, IDC_ENABLE_DB_SIZE);
        return true;
      case 2:
        EXPECT_FALSE(enabled(d, IDC_DB_SIZE));
        click(d, IDC_SHOW_ALERT);
        return true;
      default: click(d, IDOK); return false;
    }
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(cleaner("EnableExpiredTime"), "yes");
  EXPECT_EQ(cleaner("TableExpiredTime"), "864000");
  EXPECT_EQ(cleaner("TableMaxRecords"), "5000");
  EXPECT_EQ(cleaner("EnableDBSize"), "no");
  EXPECT_EQ(cleaner("MaxDBSize"), "50");  // not written while off
  EXPECT_EQ(cleaner("EnableTableCustomize"), "no");
  EXPECT_EQ(cleaner("ShowAlert"), "yes");
  EXPECT_EQ(cleaner("CleanerMode"), "1");
}

// The values lie just outside the ranges: 0 and 367 for days, 999 for records, 1001 for the size,
// and an empty edit counts as out of range too. A refused OK leaves the dialog open, which is what
// gives the driver its third step.
TEST_F(CleanupDialogs, OutOfRangeValuesKeepTheDialogOpenAndWriteNothing) {
  set_ini("Cleaner", "CleanerMode", "1");
  set_ini("Cleaner", "EnableExpiredTime", "yes");
  set_ini("Cleaner", "TableExpiredTime", "604800");
  set_ini("Cleaner", "EnableMaxRecords", "no");
  set_ini("Cleaner", "EnableDBSize", "no");
  struct {
    int edit;
    const char* value;
    const char* message;
  } const cases[] = {
      {IDC_DAYS, "0", "Please enter days in range 1-366"},
      {IDC_DAYS, "367", "Please enter days in range 1-366"},
      {IDC_RECORDS, "999", "Please enter number of records in range 1000-10000000"},
      {IDC_DB_SIZE, "1001", "Please enter database size in range 5-1000 MB"},
      {IDC_DB_SIZE, "", "Please enter database size in range 5-1000 MB"},
  };
  // Every case opens a new dialog on the same seeded ini file, which works only because a refused
  // OK has written nothing.
  for (const auto& c : cases) {
    cleaner_options_dlg dialog;
    dialog_driver driver([&](HWND d, int step) {
      switch (step) {
        case 0:
          // The record and size limits start switched off and OK ignores a limit that is off, so
          // the box is checked first. The days limit is already on.
          if (c.edit == IDC_RECORDS) click(d, IDC_ENABLE_RECORDS);
          if (c.edit == IDC_DB_SIZE) click(d, IDC_ENABLE_DB_SIZE);
          return true;
        case 1:
          SetDlgItemTextA(d, c.edit, c.value);
          click(d, IDOK);
          return true;
        default:
          // The focus goes to the edit at fault, so the user can correct it straight away.
          EXPECT_EQ(GetFocus(), GetDlgItem(d, c.edit)) << c.message;
          // Ends the dialog with a result of its own: had OK closed it, run_modal would have
          // returned IDOK instead.
          EndDialog(d, IDCANCEL);
          return false;
      }
    });
    EXPECT_EQ(dialog.run_modal(nullptr), IDCANCEL);
    ASSERT_EQ(HbMessageBoxCount(), 1) << c.message;
    HB_MSGBOX_RECORD box = {};
    HbMessageBoxGet(0, &box);
    EXPECT_STREQ(box.text, c.message);
    EXPECT_STREQ(box.caption, "Error");
    // The mask drops the button and modality bits, leaving the icon to compare.
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    // The records and size cases checked a box before OK, yet these keys still say "no": one bad
    // value holds back the whole save, not just its own limit.
    EXPECT_EQ(cleaner("TableExpiredTime"), "604800");
    EXPECT_EQ(cleaner("EnableMaxRecords"), "no");
    EXPECT_EQ(cleaner("EnableDBSize"), "no");
  }
}

// The 0 is typed while the limit is on and the limit is then switched off, so OK must neither
// complain about the value nor save it. The earlier 604800 seconds, 7 days, stay for when the
// limit is switched on again.
TEST_F(CleanupDialogs, AnUncheckedLimitIsNeitherCheckedNorWritten) {
  set_ini("Cleaner", "EnableExpiredTime", "yes");
  set_ini("Cleaner", "TableExpiredTime", "604800");
  cleaner_options_dlg dialog;
  dialog_driver driver([&](HWND d, int step) {
    if (step == 0) {
      SetDlgItemTextA(d, IDC_DAYS, "0");
      click(d, IDC_ENABLE_DAYS);
      return true;
    }
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(HbMessageBoxCount(), 0);
  EXPECT_EQ(cleaner("EnableExpiredTime"), "no");
  EXPECT_EQ(cleaner("TableExpiredTime"), "604800");
}

TEST_F(CleanupDialogs, KeepAllRecordsDisablesEveryLimitAndWritesOnlyTheMode) {
  set_ini("Cleaner", "CleanerMode", "1");
  set_ini("Cleaner", "ShowAlert", "yes");
  set_ini("Cleaner", "EnableDBSize", "yes");
  cleaner_options_dlg dialog;
  std::string before;
  dialog_driver driver([&](HWND d, int step) {
    if (step == 0) {
      click(d, IDC_MODE_KEEP);
      return true;
    }
    for (int id : {IDC_ENABLE_DAYS, IDC_DAYS, IDC_DAYS_SPIN, IDC_ENABLE_RECORDS, IDC_RECORDS, IDC_RECORDS_SPIN,
                   IDC_ENABLE_DB_SIZE, IDC_DB_SIZE, IDC_DB_SIZE_SPIN, IDC_SAME_SETTINGS, IDC_INDIVIDUAL_SETTINGS,
                   IDC_CUSTOMIZE, IDC_SHOW_ALERT})
      EXPECT_FALSE(enabled(d, id)) << id;
    click(d, IDC_SHOW_ALERT);  // disabled: no change
    // Read after the dialog has opened but before OK, so anything written while opening is on both
    // sides of the comparison and only the work of OK can differ.
    before = hbtest::read_file(ini_path());
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(cleaner("CleanerMode"), "0");
  std::string after = hbtest::read_file(ini_path());
  const size_t at = before.find("CleanerMode=1");
  ASSERT_NE(at, std::string::npos);
  // Both strings are 13 characters long, so the rest of the file keeps its place and the whole
  // text can be compared.
  before.replace(at, 13, "CleanerMode=0");
  EXPECT_EQ(after, before);
}

// Individual settings replace the days and records limits, which turn grey, while the database
// size limit stays available under both choices.
TEST_F(CleanupDialogs, IndividualSettingsEnableCustomizeInsteadOfTheGlobalLimits) {
  set_ini("Cleaner", "CleanerMode", "1");
  set_ini("Cleaner", "EnableExpiredTime", "yes");
  set_ini("Cleaner", "EnableMaxRecords", "yes");
  cleaner_options_dlg dialog;
  dialog_driver driver([&](HWND d, int step) {
    if (step == 0) {
      click(d, IDC_INDIVIDUAL_SETTINGS);
      return true;
    }
    for (int id : {IDC_ENABLE_DAYS, IDC_DAYS, IDC_ENABLE_RECORDS, IDC_RECORDS}) EXPECT_FALSE(enabled(d, id)) << id;
    EXPECT_TRUE(enabled(d, IDC_CUSTOMIZE));
    EXPECT_TRUE(enabled(d, IDC_ENABLE_DB_SIZE));
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(cleaner("EnableTableCustomize"), "yes");
}

// Four tables are seeded but two get rows: zero_log has both limits at 0 and special_log brings
// its own delete statement. Captions come from the views that allow clearing, joined by commas, so
// Hidden adds none. The name packet_log_old in Summary is enough for packet_log's row to carry
// that caption.
TEST_F(CleanupDialogs, TheTableListShowsTheViewersCaptionsAndOkWritesEveryRow) {
  set_ini("PurgeTable", "IniSectionVer", "3,1");
  set_ini("PurgeTable", "packet_log", "1000000,30,");
  set_ini("PurgeTable", "app_log", "0,14,");
  set_ini("PurgeTable", "zero_log", "0,0,");
  set_ini("PurgeTable", "special_log", "0,14,delete from special_log where fld_1_1 < 5");
  // The fields are records on, record count, days on, and age in seconds: 5000 records are in
  // force, and 864000 seconds show as 10 days although that limit is off.
  set_ini("TableCustomize", "app_log", "1, 5000, 0, 864000");
  write_log_ini(
      "[PacketView]\nCanClearLog=yes\nDisplayName=Packet Log\nDataTable=packet_log\n"
      "[AppView]\nCanClearLog=1\nDisplayName=Application Log\nDataTable=app_log\n"
      "[AppSummary]\nCanClearLog=True\nDisplayName=Summary\nDataTable=app_log,packet_log_old\n"
      "[Hidden]\nCanClearLog=no\nDisplayName=Hidden\nDataTable=app_log\n");
  dialog_driver driver([&](HWND d, int step) {
    HWND list = GetDlgItem(d, IDC_TABLES);
    if (step == 0) {
      EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
      EXPECT_EQ(list_cell(list, 0, 1), "Application Log, Summary");
      EXPECT_EQ(list_cell(list, 1, 1), "Packet Log, Summary");
      EXPECT_EQ(list_cell(list, 0, 2), "10");
      EXPECT_EQ(list_cell(list, 0, 3), "5000");
      // The low word is the column and the high word the row: column 2 holds the days and column 3
      // the records.
      EXPECT_EQ(SendMessageA(list, CHECK_LIST_GET_CHECK, MAKEWPARAM(2, 0), 0), 0);
      EXPECT_EQ(SendMessageA(list, CHECK_LIST_GET_CHECK, MAKEWPARAM(3, 0), 0), 1);
      EXPECT_TRUE(hbtest::matches_reference(d, "cleaner_table_dialog"));
      // The days of the application log switched on and set to 400.
      RECT r = {};
      // On input the rectangle carries the request, top being the subitem and left the part
      // wanted; the control then overwrites it with coordinates.
      r.top = 2;
      r.left = LVIR_LABEL;
      SendMessageA(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
      // The check box is drawn at the cell's left edge, so the click lands 8 pixels in, at half
      // the row's height.
      POINT box = hbtest::screen_point(list, {r.left + 8, (r.top + r.bottom) / 2});
      HbInputClick(VK_LBUTTON, box.x, box.y);
      return true;
    }
    if (step == 1) {
      EXPECT_EQ(SendMessageA(list, CHECK_LIST_GET_CHECK, MAKEWPARAM(2, 0), 0), 1);
      // Key presses go to the focused window, so the list needs the focus before F2 opens the cell
      // for editing.
      SetFocus(list);
      HbInputKeyPress(VK_F2);
      return true;
    }
    if (step == 2) {
      HbInputText("400");
      HbInputKeyPress(VK_RETURN);
      return true;
    }
    // The 400 typed is brought down to the upper limit of 366 days, saved below as 366 * 86400 =
    // 31622400 seconds.
    EXPECT_EQ(list_cell(list, 0, 2), "366");
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(run_cleaner_table_dialog(nullptr), IDOK);
  EXPECT_EQ(ini("TableCustomize", "app_log"), "1, 5000, 1, 31622400");
  EXPECT_NE(ini("TableCustomize", "packet_log"), "<none>");
  EXPECT_EQ(ini("TableCustomize", "special_log"), "<none>");
  EXPECT_EQ(ini("TableCustomize", "zero_log"), "<none>");
}

TEST_F(CleanupDialogs, WithoutTheViewersFileTheTableNameIsTheCaption) {
  set_ini("PurgeTable", "packet_log", "1000000,30,");
  dialog_driver driver([&](HWND d, int) {
    EXPECT_EQ(list_cell(GetDlgItem(d, IDC_TABLES), 0, 1), "packet_log");
    click(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(run_cleaner_table_dialog(nullptr), IDCANCEL);
}

// Customized tables are saved by their own dialog's OK, so cancelling the settings dialog around
// it cannot take them back, and the run dialog must still learn of a change.
TEST_F(CleanupDialogs, TheRunDialogReportsACustomizationEvenWhenTheSettingsAreCancelled) {
  set_ini("PurgeTable", "packet_log", "1000000,30,");
  set_ini("Cleaner", "CleanerMode", "2");
  // Without this the Customize button would be disabled and the click on it would do nothing.
  set_ini("Cleaner", "EnableTableCustomize", "yes");
  db_cleaner owner;
  auto run = std::make_unique<cleaner_run_dlg>(&owner);
  ASSERT_NE(run->create_modeless(nullptr), nullptr);
  ShowWindow(run->window, SW_SHOW);
  EXPECT_TRUE(hbtest::matches_reference(run->window, "cleaner_run_dialog"));
  bool customized = false;
  dialog_driver driver([&](HWND d, int) {
    // One driver serves both dialogs and tells them apart by caption. The order is settings,
    // individual settings, then settings again, where customized turns the second visit into a
    // cancel.
    if (caption_of(d) == "Individual Log Cleanup Settings") {
      click(d, IDOK);
      customized = true;
    } else {
      click(d, customized ? IDCANCEL : IDC_CUSTOMIZE);
    }
    return true;
  });
  click(run->window, IDC_OPTIONS);
  HbPumpMessages();
  EXPECT_TRUE(customized);
  EXPECT_EQ(run->settings_changed, 1);
  // Copied before closing, so the check afterwards does not depend on the member.
  HWND window = run->window;
  click(window, IDCANCEL);
  HbPumpMessages();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(run->result, IDCANCEL);
  EXPECT_FALSE(owner.is_waiting());
}

// The close comes from the owner instead of a click: the window is gone when close returns,
// without pumping, and the result reads as a cancel.
TEST_F(CleanupDialogs, TheCleanerClosingTheRunDialogEndsItsSettingsDialog) {
  db_cleaner owner;
  auto run = std::make_unique<cleaner_run_dlg>(&owner);
  ASSERT_NE(run->create_modeless(nullptr), nullptr);
  HWND window = run->window;
  run->close();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(run->result, IDCANCEL);
  run.reset();  // nothing left to close
}

TEST_F(CleanupDialogs, TheCleanerMayCloseItsRunDialogWhileTheSettingsAreOpen) {
  db_cleaner owner;
  std::unique_ptr<cleaner_run_dialog> held = open_cleaner_run_dialog(owner, nullptr);
  ASSERT_NE(held, nullptr);
  // Taken now, because the handle that leads to the window is freed inside the driver.
  HWND window = static_cast<cleaner_run_handle*>(held.get())->dialog->window;
  std::string seen;
  dialog_driver driver([&](HWND d, int) {
    seen = caption_of(d);
    // This runs inside the settings dialog's message loop, beneath the run dialog's own click
    // handling, so both must unwind after their owner has let go. The driver presses nothing more,
    // and the settings dialog has to end by itself.
    held.reset();  // the cleaner stops while the user reads its settings
    return false;
  });
  click(window, IDC_OPTIONS);
  HbPumpMessages();
  EXPECT_EQ(seen, "Log Cleanup Setting");
  EXPECT_EQ(held, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(owner.is_waiting());
}

// Here the user ends the dialog while the handle lives on. The handle's pointer must be cleared
// when the dialog frees itself, or the reset at the end would close a freed object.
TEST_F(CleanupDialogs, ARunDialogEndedByTheUserFreesItselfAndLeavesTheHandleEmpty) {
  db_cleaner owner;
  std::unique_ptr<cleaner_run_dialog> held = open_cleaner_run_dialog(owner, nullptr);
  ASSERT_NE(held, nullptr);
  auto* handle = static_cast<cleaner_run_handle*>(held.get());
  click(handle->dialog->window, IDCANCEL);
  HbPumpMessages();
  EXPECT_EQ(handle->dialog, nullptr);
  held.reset();
}

}  // namespace
