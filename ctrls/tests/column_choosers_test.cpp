// The column choosers over a test column list and the view settings in a
// test "harbelt.ini" beside a test "harbelt.exe", with the host runtime's calls recorded by the host
// stand-in's "engine.dll" (and left out without it).
#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "res/resource_ids.h"
#include "test_columns.h"

namespace ctrlstest {
namespace {

// One row of a test column list. `make_list` copies the caption as a pointer, so it must outlive
// the test's records; the rows here use string literals. `visible` is a number and not a flag: in
// the three lists 0 is available, 1 a header and 2 a listed field.
struct column_spec {
  const char* caption;
  int order, visible, visible_by_default;
};

// Answers a message box with OK at once, so a box raised while a script drives a dialog does not
// wait for a click.
int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

// Reads the rows top to bottom, so a comparison of the result checks the order as well as the
// contents. An empty list gives an empty vector.
std::vector<std::string> list_items(HWND list) {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    // LB_GETTEXT is given no buffer size, so this array must be longer than any row's text. The
    // captions used here have at most seven characters.
    char text[64] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

void press(HWND d, int id) {
  HbInputClickWindow(GetDlgItem(d, id), VK_LBUTTON);
}

// Selects a row as a user's click would. LB_SETCURSEL moves the selection without notifying the
// parent, so LBN_SELCHANGE is sent by hand for the dialog to react to the new row.
void select_row(HWND d, int list, int row) {
  SendDlgItemMessageA(d, list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, list)));
}

bool enabled(HWND d, int id) {
  return IsWindowEnabled(GetDlgItem(d, id)) != FALSE;
}

// Clicks a toolbar's button by its command.
void click_tool(HWND d, int bar, int command) {
  HWND toolbar = GetDlgItem(d, bar);
  RECT box{};
  // TB_GETRECT looks the button up by its command and not by its position, and fills the box in
  // the toolbar's client coordinates. The middle of it is therefore turned into a screen point
  // before the click; a button from 23 to 46 is hit at x 34.
  SendMessageA(toolbar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&box));
  const POINT at = hbtest::screen_point(toolbar, POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  HbInputClick(VK_LBUTTON, at.x, at.y);
}

// Each test describes its columns with `make_list`, starts a `modal_script` that will drive the
// dialog, and then calls the export, which comes back only when the script has closed the dialog.
class ColumnChoosers : public CtrlsModule {
 protected:
  void SetUp() override {
    // Has to come first, because it creates `folder`, where the host copy and the settings file
    // go.
    install_shipped();
    HbSetMessageBoxHandler(answer_ok, nullptr);
    // The settings file sits beside the loaded host program: a module of
    // the test's own folder under the host's name.
    std::filesystem::copy_file(hbtest::out_dir() + "/brandres.dll", folder + "harbelt.exe");
    host = LoadLibraryA((folder + "harbelt.exe").c_str());
    ASSERT_NE(host, nullptr);
    // Only the path is set here. The file does not exist until a test writes it or the dialog
    // does, which the cancel test relies on.
    settings = folder + "harbelt.ini";
  }
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    // The module under test is unloaded before the engine and the host modules that it may look
    // up. `engine` is null in the tests that never call `load_engine`.
    CtrlsModule::TearDown();
    if (engine) FreeLibrary(engine);
    if (host) FreeLibrary(host);
  }
  void make_list(const std::vector<column_spec>& specs) {
    // The vector gets its full size before any address is taken, since the entries point into it
    // and growth would move the records. The old entries are cleared because they may point at
    // records of the previous case.
    records.assign(specs.size(), COLUMN_INFO{});
    columns.entries.clear();
    for (size_t i = 0; i < specs.size(); ++i) {
      records[i].caption = specs[i].caption;
      records[i].order = specs[i].order;
      records[i].visible = specs[i].visible;
      records[i].visible_by_default = specs[i].visible_by_default;
      columns.entries.push_back(&records[i]);
    }
  }
  // Runs the chooser on the current columns and returns its answer: 1 after OK, 2 after Cancel.
  // `size` is only what the block claims to cover; the whole block is valid memory whatever it
  // says.
  int choose(DWORD size, BYTE flags) {
    CHOOSE_COLUMNS block{};
    block.cbSize = size;
    block.pColumns = &columns;
    block.fFlags = flags;
    return export_of<choose_columns_fn>("ChooseColumns")(&block);
  }
  // Call this before the export whose runtime calls are to be recorded. Tests that leave it out
  // check how the choosers behave without the runtime.
  void load_engine() {
    engine = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
    ASSERT_NE(engine, nullptr);
  }
  // Returns the whole log so far. It grows during a test, so a caller that wants only the later
  // calls cuts off the length it read earlier.
  static std::string runtime_calls() { return hbtest::read_file(hbtest::root_dir() + "/engine.log"); }

  // Owns the records that `columns` points to. The choosers write their results into them, so a
  // test has to rebuild the list before each case.
  std::vector<COLUMN_INFO> records;
  test_columns columns;
  std::string settings;
  HMODULE engine = nullptr;
  HMODULE host = nullptr;
};

// The `order` values differ from the list positions and the defaults from the present visibility,
// so a reset changes both. Sorted by order 0, 1, 2, 7 the rows are Address, Port, Time, Bytes, and
// the defaults then check all but Address.
const std::vector<column_spec> kFour = {
    {"Time", 2, 1, 1}, {"Address", 0, 1, 0}, {"Port", 1, 0, 1}, {"Bytes", 7, 0, 1}};

// Every case acts on the check list at step 0 and reads it back at the next step, before closing.
// The first row is selected when the dialog opens, which is why "down from the top" needs no
// selection of its own.
TEST_F(ColumnChoosers, TheCheckListReordersChecksAndResets) {
  struct check_case {
    const char* name;
    std::function<void(HWND)> act;
    int close;
    std::vector<std::string> shown_after_act;
    std::vector<std::string> result;
  } const cases[] = {
      {"unchanged", [](HWND) {}, IDOK, {"Time", "Address", "Port", "Bytes"},
       {"Time:1", "Address:1", "Port:0", "Bytes:0"}},
      {"second unchecked and moved to the top",
       [](HWND d) {
         select_row(d, IDC_COLUMNS_CHECK_LIST, 1);
         // The space key goes to the focused window, so the list needs the focus first. Space
         // unchecks Address in row 1, and the up button then moves it above Time, giving
         // Address:0, Time:1.
         SetFocus(GetDlgItem(d, IDC_COLUMNS_CHECK_LIST));
         HbInputKeyPress(VK_SPACE);
         press(d, IDC_COLUMNS_UP);
       },
       IDOK, {"Address", "Time", "Port", "Bytes"}, {"Address:0", "Time:1", "Port:0", "Bytes:0"}},
      {"down from the top", [](HWND d) { press(d, IDC_COLUMNS_DOWN); }, IDOK, {"Address", "Time", "Port", "Bytes"},
       {"Address:1", "Time:1", "Port:0", "Bytes:0"}},
      {"reset by order", [](HWND d) { press(d, IDC_COLUMNS_RESET); }, IDOK, {"Address", "Port", "Time", "Bytes"},
       {"Address:0", "Port:1", "Time:1", "Bytes:1"}},
      {"cancel", [](HWND d) { press(d, IDC_COLUMNS_RESET); }, IDCANCEL, {"Address", "Port", "Time", "Bytes"},
       {"Time:1", "Address:1", "Port:0", "Bytes:0"}},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.name);
    make_list(kFour);
    std::vector<std::string> shown;
    // Both start as the opposite of what is expected, so the checks fail if the script never ran.
    bool up_at_start = true, down_at_start = false;
    hbtest::modal_script script([&](HWND d, int step) {
      if (step == 0) {
        up_at_start = enabled(d, IDC_COLUMNS_UP);
        down_at_start = enabled(d, IDC_COLUMNS_DOWN);
        c.act(d);
        // True asks for another call with the next step; false ends the script.
        return true;
      }
      shown = list_items(GetDlgItem(d, IDC_COLUMNS_CHECK_LIST));
      press(d, c.close);
      return false;
    });
    EXPECT_EQ(choose(sizeof(CHOOSE_COLUMNS), 0), c.close == IDOK ? 1 : 2);
    EXPECT_FALSE(up_at_start);
    EXPECT_TRUE(down_at_start);
    EXPECT_EQ(shown, c.shown_after_act);
    // After Cancel the columns must still be as `make_list` built them, although the dialog was
    // already showing the reset order.
    EXPECT_EQ(columns.shown(), c.result);
  }
}

// The block's size decides whether its flag counts. In the second case the size ends with
// `pColumns`, so the flag is set but lies outside the covered part, and the check list opens as if
// it were 0.
TEST_F(ColumnChoosers, TheFlagChoosesTheThreeListsOnlyWhenTheBlockCoversIt) {
  struct form_case {
    DWORD size;
    BYTE flags;
    bool three_lists;
  } const cases[] = {
      {static_cast<DWORD>(HB_CTRLS_COVERS(CHOOSE_COLUMNS, fFlags)), 1, true},
      {static_cast<DWORD>(HB_CTRLS_COVERS(CHOOSE_COLUMNS, pColumns)), 1, false},
      {sizeof(CHOOSE_COLUMNS), 0, false},
  };
  for (const form_case& c : cases) {
    make_list(kFour);
    bool three_lists = false;
    hbtest::modal_script script([&](HWND d, int) {
      // The listed fields' control exists only in the three-list form, so its presence tells the
      // two forms apart.
      three_lists = GetDlgItem(d, IDC_COLUMNS_LISTED) != nullptr;
      press(d, IDCANCEL);
      return false;
    });
    EXPECT_EQ(choose(c.size, c.flags), 2);
    EXPECT_EQ(three_lists, c.three_lists);
  }
}

// On OK the fields are written back list by list: available as 0, then headers as 1, then listed
// as 2. Address starts with visible 5, which is shown as listed and comes back as 2.
TEST_F(ColumnChoosers, TheThreeListsMoveFieldsAndWriteTheirKinds) {
  struct lists_case {
    const char* name;
    std::function<void(HWND)> act;
    std::vector<std::string> available, headers, listed;
    std::vector<std::string> result;
    std::vector<std::string> boxes;
  } const cases[] = {
      {"as given", [](HWND) {}, {"Port"}, {"Time", "Bytes"}, {"Address"},
       {"Port:0", "Time:1", "Bytes:1", "Address:2"}, {}},
      {"add to headers", [](HWND d) { press(d, IDC_COLUMNS_ADD_HEADER); }, {}, {"Time", "Bytes", "Port"},
       {"Address"}, {"Time:1", "Bytes:1", "Port:1", "Address:2"}, {}},
      {"remove a listed field", [](HWND d) { press(d, IDC_COLUMNS_REMOVE_LISTED); }, {"Port", "Address"},
       {"Time", "Bytes"}, {}, {"Port:0", "Address:0", "Time:1", "Bytes:1"}, {}},
      {"double click an available field", [](HWND d) {
         // The double click is sent as the notification the list would give its parent. It moves
         // Port to the listed fields, not to the headers.
         SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_COLUMNS_AVAILABLE, LBN_DBLCLK),
                      reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_COLUMNS_AVAILABLE)));
       }, {}, {"Time", "Bytes"}, {"Address", "Port"}, {"Time:1", "Bytes:1", "Address:2", "Port:2"}, {}},
      {"header moved down by its toolbar", [](HWND d) { click_tool(d, IDC_HEADER_BAR, IDC_HEADER_DOWN); }, {"Port"},
       {"Bytes", "Time"}, {"Address"}, {"Port:0", "Bytes:1", "Time:1", "Address:2"}, {}},
      {"no header", [](HWND d) {
         press(d, IDC_COLUMNS_REMOVE_HEADER);
         press(d, IDC_COLUMNS_REMOVE_HEADER);
         // Time and Bytes are both removed by now, so OK raises the message box and the dialog
         // stays open. The next step can therefore still read the lists.
         press(d, IDOK);
       }, {"Port", "Time", "Bytes"}, {}, {"Address"}, {"Port:0", "Time:1", "Bytes:1", "Address:2"},
       {"No column header selected."}},
  };
  for (const lists_case& c : cases) {
    SCOPED_TRACE(c.name);
    make_list({{"Time", 0, 1, 1}, {"Address", 1, 5, 1}, {"Port", 2, 0, 1}, {"Bytes", 3, 1, 1}});
    std::vector<std::string> available, headers, listed;
    bool advanced = true;
    hbtest::modal_script script([&](HWND d, int step) {
      if (step == 0) {
        advanced = enabled(d, IDC_COLUMNS_ADVANCED);
        c.act(d);
        return true;
      }
      available = list_items(GetDlgItem(d, IDC_COLUMNS_AVAILABLE));
      headers = list_items(GetDlgItem(d, IDC_COLUMNS_HEADERS));
      listed = list_items(GetDlgItem(d, IDC_COLUMNS_LISTED));
      // A case that expects a box has already had its OK refused, so it can only leave by Cancel.
      press(d, c.boxes.empty() ? IDOK : IDCANCEL);
      return false;
    });
    EXPECT_EQ(choose(sizeof(CHOOSE_COLUMNS), 1), c.boxes.empty() ? 1 : 2);
    EXPECT_FALSE(advanced);  // no host runtime
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(listed, c.listed);
    if (c.boxes.empty()) {
      EXPECT_EQ(columns.shown(), c.result);
    }
    // Reading the boxes also clears their record, so the next case starts with none.
    EXPECT_EQ(boxes(), c.boxes);
  }
}

TEST_F(ColumnChoosers, TheThreeListsLook) {
  make_list({{"Time", 0, 1, 1}, {"Address", 1, 2, 1}, {"Port", 2, 0, 1}, {"Bytes", 3, 1, 1}});
  bool matches = false;
  hbtest::modal_script script([&](HWND d, int) {
    // The picture has to be compared while the dialog is still up, so the result is kept in a
    // local and checked after the export returns.
    matches = hbtest::matches_reference(d, "column_lists");
    press(d, IDCANCEL);
    return false;
  });
  choose(sizeof(CHOOSE_COLUMNS), 1);
  EXPECT_TRUE(matches);
}

TEST_F(ColumnChoosers, TheCheckListLooks) {
  make_list(kFour);
  bool matches = false;
  hbtest::modal_script script([&](HWND d, int) {
    matches = hbtest::matches_reference(d, "column_check_list");
    press(d, IDCANCEL);
    return false;
  });
  choose(sizeof(CHOOSE_COLUMNS), 0);
  EXPECT_TRUE(matches);
}

TEST_F(ColumnChoosers, ViewSettingsLook) {
  // Written before the dialog opens, since it reads its choices from the file. These values stand
  // for cached names, the port's name and KB.
  hbtest::write_file(settings, "[Interface]\nShowDnsNames=1\nShowPortAlias=1\nShowTraffic=2\n");
  bool matches = false;
  hbtest::modal_script script([&](HWND d, int) {
    matches = hbtest::matches_reference(d, "view_settings");
    press(d, IDCANCEL);
    return false;
  });
  CHOOSE_ADVANCED block{};
  block.cbSize = sizeof block;
  EXPECT_EQ(export_of<choose_advanced_fn>("ChooseAdvancedSettings")(&block), 0);
  EXPECT_TRUE(matches);
}

// The three settings as the file holds them and as OK leaves them.
TEST_F(ColumnChoosers, ViewSettingsReadAndWriteTheSettingsFile) {
  // `shown` holds the ids checked on opening, in ascending order. The alias key keeps the form it
  // was found in: with names chosen, 1 stays 1 and TRUE becomes true, while switching 1 to numbers
  // writes 0. A missing or unreadable alias ends as no. Numbers out of range check no button, and
  // OK leaves 5 and 9 as they were.
  struct settings_case {
    const char* name;
    const char* before;  // the file's text, null for no file
    std::vector<int> shown;
    std::vector<int> clicks;
    std::string dns, alias, traffic;  // the keys after OK ("" missing)
  } const cases[] = {
      {"no file", nullptr, {IDC_RESOLVE_NEVER, IDC_PORT_NUMBER, IDC_TRAFFIC_AUTO}, {}, "0", "no", "0"},
      {"alias stays in its form", "[Interface]\nShowDnsNames=2\nShowPortAlias=1\nShowTraffic=3\n",
       {IDC_RESOLVE_ALWAYS, IDC_PORT_NAME, IDC_TRAFFIC_MB}, {}, "2", "1", "3"},
      {"alias number in its form", "[Interface]\nShowPortAlias=1\n", {IDC_RESOLVE_NEVER, IDC_PORT_NAME, IDC_TRAFFIC_AUTO},
       {IDC_PORT_NUMBER, IDC_RESOLVE_CACHED, IDC_TRAFFIC_KB}, "1", "0", "2"},
      {"true reads as names", "[Interface]\nShowPortAlias=TRUE\n",
       {IDC_RESOLVE_NEVER, IDC_PORT_NAME, IDC_TRAFFIC_AUTO}, {}, "0", "true", "0"},
      {"values out of range choose nothing", "[Interface]\nShowDnsNames=5\nShowTraffic=9\nShowPortAlias=maybe\n",
       {IDC_PORT_NUMBER}, {}, "5", "no", "9"},
  };
  for (const settings_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case's OK wrote, so keys absent from this case's text are really
    // missing.
    std::filesystem::remove(settings);
    if (c.before) hbtest::write_file(settings, c.before);
    std::vector<int> shown;
    hbtest::modal_script script([&](HWND d, int step) {
      if (step == 0) {
        // Relies on the ids of all three groups running without a gap from the first to the last.
        // The state is collected before the clicks, so it shows what the file alone chose.
        for (int id = IDC_RESOLVE_NEVER; id <= IDC_TRAFFIC_MB; ++id)
          if (SendDlgItemMessageA(d, id, BM_GETCHECK, 0, 0) == BST_CHECKED) shown.push_back(id);
        for (int id : c.clicks) press(d, id);
        return true;
      }
      press(d, IDOK);
      return false;
    });
    CHOOSE_ADVANCED block{};
    block.cbSize = sizeof block;
    EXPECT_EQ(export_of<choose_advanced_fn>("ChooseAdvancedSettings")(&block), 1);
    EXPECT_EQ(shown, c.shown);
    char value[32] = {};
    // The empty default makes a missing key read as "". Each call overwrites the buffer, so it can
    // be reused.
    GetPrivateProfileStringA("Interface", "ShowDnsNames", "", value, sizeof value, settings.c_str());
    EXPECT_EQ(std::string(value), c.dns);
    GetPrivateProfileStringA("Interface", "ShowPortAlias", "", value, sizeof value, settings.c_str());
    EXPECT_EQ(std::string(value), c.alias);
    GetPrivateProfileStringA("Interface", "ShowTraffic", "", value, sizeof value, settings.c_str());
    EXPECT_EQ(std::string(value), c.traffic);
  }
  // Without the host's engine library nothing is told.
  EXPECT_EQ(runtime_calls(), "");
}

// A choice is changed before Cancel, so there is something that could have been written. No step
// created the file beforehand, so its absence shows that nothing was saved.
TEST_F(ColumnChoosers, CancelledSettingsWriteNothingAndAnswerZero) {
  hbtest::modal_script script([&](HWND d, int) {
    press(d, IDC_RESOLVE_ALWAYS);
    press(d, IDCANCEL);
    return false;
  });
  CHOOSE_ADVANCED block{};
  EXPECT_EQ(export_of<choose_advanced_fn>("ChooseAdvancedSettings")(&block), 0);
  EXPECT_FALSE(std::filesystem::exists(settings));
}

TEST_F(ColumnChoosers, TheHostRuntimeIsToldInOrder) {
  load_engine();
  hbtest::modal_script settings_script([&](HWND d, int) {
    press(d, IDOK);
    return false;
  });
  // The size is left at 0 here, and the settings dialog still opens and answers 1 on OK.
  CHOOSE_ADVANCED block{};
  EXPECT_EQ(export_of<choose_advanced_fn>("ChooseAdvancedSettings")(&block), 1);
  // Taken before the lists open, so its length marks where their calls begin in the log.
  const std::string after_settings = runtime_calls();

  // "Advanced..." of the three lists runs the settings and then tells the host once more.
  make_list(kFour);
  bool advanced_enabled = false;
  hbtest::modal_script lists_script([&](HWND d, int step) {
    // One script serves both dialogs, as the settings open on top of the lists. The caption is
    // checked before the step, so that the nested dialog is never handled as the lists.
    if (hbtest::text_of(d) == "Advanced") {
      press(d, IDOK);
      return true;
    }
    if (step == 0) {
      advanced_enabled = enabled(d, IDC_COLUMNS_ADVANCED);
      press(d, IDC_COLUMNS_ADVANCED);
      return true;
    }
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(choose(sizeof(CHOOSE_COLUMNS), 1), 2);
  EXPECT_TRUE(advanced_enabled);
  const std::string calls = runtime_calls();
  const std::string told = "query 23 in 0 out 0";
  ASSERT_NE(after_settings.find(told), std::string::npos) << after_settings;
  EXPECT_LT(after_settings.find(told), after_settings.find(" 38 null 0"));
  // Keeps only what was logged after the first settings run; otherwise the searches below would
  // find that run's entries.
  const std::string later = calls.substr(after_settings.size());
  EXPECT_NE(later.find(told), std::string::npos) << later;
  EXPECT_LT(later.find(" 38 null 0"), later.find("command 2 null")) << later;
}

}  // namespace
}  // namespace ctrlstest
