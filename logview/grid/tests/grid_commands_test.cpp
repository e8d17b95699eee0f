// The grid's commands over the real engine: the table, states by view
// state and selection, include and exclude, Show All, Show SQL, the live
// log switch, Clear Log, export and copy, the context menu and the record
// dump.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/engine_commands.h"
#include "interfaces/field_types.h"

namespace gridtest {
namespace {

class GridCommands : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
  }
  void TearDown() override {
    grid_dialogs() = grid_dialog_set{};
    HbSetTrackPopupMenuHandler(nullptr, nullptr);
    HbSetMessageBoxHandler(nullptr, nullptr);
    GridTest::TearDown();
  }
  // A view of "conns" with n rows, open.
  test_view& open_rows(int n, std::vector<std::pair<const char*, const char*>> keys = {}) {
    add_rows(n);
    keys.push_back({"DataTable", "conns"});
    node("Conns", keys);
    test_view& v = open_view();
    open_and_wait(v);
    return v;
  }
  void requery_and_wait(test_view& v) {
    ASSERT_TRUE(pump_until(
        [&] { return v.grid.state() == view_state::open || v.grid.state() == view_state::statement_error; },
        "the requery to open or fail"));
    v.grid.wait_for_fetch_end();
    hbtest::pump();
  }
  // The view column that shows a field.
  static int view_column_of(test_view& v, const char* alias) {
    for (int c = 1; c < v.grid.get_header_count(); ++c)
      if (field_info* f = v.grid.find_column_by_view_column(c))
        if (std::strcmp(f->get_alias().c_str(), alias) == 0) return c;
    return -1;
  }
};

// No row selected and no selection mark.
void select_none(HWND list) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, -1);
}

void select_row(HWND list, int row) {
  LVITEMA item{};
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, row);
}

std::string clipboard_text() {
  std::string text = "<none>";
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void empty_clipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

TEST_F(GridCommands, TheTableHoldsTwentyCommandsInOrderWithTheirTexts) {
  test_view& v = open_view();
  const char* names[] = {"log_columns_property", "log_filter_add", "log_filter_edit", "log_filter_delete",
                         "log_user_filter_inc", "log_user_filter_excl", "log_user_filter_clear",
                         "log_write_all_records", "log_export", "log_write_selected_records",
                         "log_copy_all_records", "log_copy_selected_records", "log_clear", "log_grid_options",
                         "log_requery", "log_load_txt", "log_delay_filter_add", "log_show_sql", "log_live_log",
                         "log_filter_reset"};
  const int ids[] = {40002, 31000, 31001, 31002, 10016, 10017, 10018, 10012, 10014, 10009,
                     10011, 10007, 10008, 10019, 10021, 166,   31003, 10013, 10015, 10020};
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(v.grid.find_id(names[i]), ids[i]) << names[i];
  struct text_case {
    int id;
    const char* menu;
    const char* hint;
  };
  const text_case texts[] = {{10007, "Copy &Selected Records", "Copy Selected Records"},
                             {10015, "Auto Refresh", "Auto Refresh"},
                             {40002, "Add/Remove Columns...", "Add/Remove Columns"},
                             {166, "Load Lo&g File...", "Load Log File"}};
  for (const text_case& t : texts) {
    char menu[256] = {}, hint[256] = {};
    ASSERT_TRUE(v.grid.get_text(t.id, menu, sizeof menu, 0));
    ASSERT_TRUE(v.grid.get_text(t.id, hint, sizeof hint, 1));
    EXPECT_STREQ(menu, t.menu);
    EXPECT_STREQ(hint, t.hint);
  }
}

// Which commands a closed view, an open one and one with a selected row offer.
TEST_F(GridCommands, StatesFollowTheViewStateAndTheSelection) {
  test_view& v = open_rows(12, {{"CanClearLog", "yes"}});
  const int ids[] = {40002, 31000, 31001, 31002, 10018, 10012, 10014, 10009, 10011,
                     10007, 10008, 10019, 10021, 166,   31003, 10013, 10015, 10020};
  struct state_case {
    const char* what;
    int row;  // -1: no selection; -2: the view is not open
    std::vector<int> states;
  };
  const state_case cases[] = {
      {"open, nothing selected", -1, {1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1}},
      {"open, a row selected", 3, {1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1}},
      {"closed", -2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0}},
  };
  for (const state_case& c : cases) {
    if (c.row == -1) select_none(v.list);
    if (c.row >= 0) select_row(v.list, c.row);
    if (c.row == -2) v.grid.reset_view(false);
    std::vector<int> states;
    for (int id : ids) states.push_back(v.grid.query_state(id));
    EXPECT_EQ(states, c.states) << c.what;
  }
}

// Include twice on one column: the second is not offered, exclude still is;
// Show All takes both away again.
TEST_F(GridCommands, IncludeAndExcludeOnOneColumnThenShowAll) {
  test_view& v = open_rows(14, {{"SortField", "fld_1_1"}, {"AscSort", "1"}});
  const int port = view_column_of(v, "fld_3_4");
  ASSERT_GT(port, 0);
  // The context column is the one under the mouse when the menu opens.
  RECT cell{};
  cell.top = port;
  cell.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageA(v.list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
  const POINT at = hbtest::screen_point(v.list, POINT{(cell.left + cell.right) / 2, 5});
  SendMessageA(v.list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(v.list), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(v.grid.context_column(), port);
  select_none(v.list);
  EXPECT_EQ(v.grid.query_state(grid_cmd::include_selection), 0);  // nothing selected
  select_row(v.list, 3);
  EXPECT_EQ(v.grid.query_state(grid_cmd::show_all), 0);
  ASSERT_EQ(v.grid.query_state(grid_cmd::include_selection), 1);
  EXPECT_EQ(v.grid.execute(grid_cmd::include_selection), 1);
  requery_and_wait(v);
  EXPECT_NE(v.grid.sql_text().find("( fld_3_4=3 )"), std::string::npos) << v.grid.sql_text();
  EXPECT_EQ(v.grid.row_count(), 2);  // rows 3 and 10
  select_row(v.list, 1);
  EXPECT_EQ(v.grid.query_state(grid_cmd::include_selection), 0);
  ASSERT_EQ(v.grid.query_state(grid_cmd::exclude_selection), 1);
  EXPECT_EQ(v.grid.execute(grid_cmd::exclude_selection), 1);
  requery_and_wait(v);
  EXPECT_NE(v.grid.sql_text().find("( fld_3_4<>3 )"), std::string::npos) << v.grid.sql_text();
  EXPECT_EQ(v.grid.row_count(), 0);
  ASSERT_EQ(v.grid.selection_conditions().size(), 2u);
  EXPECT_EQ(v.grid.query_state(grid_cmd::show_all), 1);
  EXPECT_EQ(v.grid.execute(grid_cmd::show_all), 1);
  requery_and_wait(v);
  EXPECT_TRUE(v.grid.selection_conditions().empty());
  EXPECT_EQ(v.grid.row_count(), 14);
}

int CALLBACK answer_box(void* record, HWND, LPCSTR text, LPCSTR caption, UINT type) {
  auto* seen = static_cast<std::vector<std::string>*>(record);
  seen->push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return IDOK;
}

TEST_F(GridCommands, ShowSqlShowsTheStatementAndCopiesItWhileCtrlIsHeld) {
  test_view& v = open_rows(2);
  std::vector<std::string> boxes;
  HbSetMessageBoxHandler(answer_box, &boxes);
  empty_clipboard();
  EXPECT_EQ(v.grid.execute(grid_cmd::show_sql), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "SQL|" + v.grid.sql_text() + "|" + std::to_string(MB_ICONINFORMATION));
  EXPECT_EQ(clipboard_text(), "<none>");
  HbInputKey(VK_CONTROL, TRUE);
  hbtest::pump();
  EXPECT_EQ(v.grid.execute(grid_cmd::show_sql), 1);
  HbInputKey(VK_CONTROL, FALSE);
  hbtest::pump();
  EXPECT_EQ(clipboard_text(), v.grid.sql_text());
}

// The switch is offered only while the host's window is there; it shows
// a check while live logs are on and writes the opposite.
TEST_F(GridCommands, TheLiveLogSwitchWritesTheOppositeAndRequeries) {
  test_view& v = open_rows(1);
  set_setting("EnableLiveLog", "1");
  EXPECT_EQ(v.grid.query_state(grid_cmd::live_log), 0);
  HWND host = CreateWindowExA(0, "STATIC", "Harbelt Notify Window 1", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
  EXPECT_EQ(v.grid.query_state(grid_cmd::live_log), 2);
  const uint32_t opened = v.grid.query_generation();
  EXPECT_EQ(v.grid.execute(grid_cmd::live_log), 1);
  requery_and_wait(v);
  EXPECT_EQ(setting("EnableLiveLog"), "0");
  EXPECT_EQ(v.grid.query_generation(), opened + 1);
  EXPECT_EQ(v.grid.query_state(grid_cmd::live_log), 1);
  DestroyWindow(host);
}

// Records up to the last millisecond of the chosen day go, the next
// midnight's stay.
TEST_F(GridCommands, ClearLogDeletesUpToTheEndOfTheChosenDay) {
  test_view& v = open_rows(10, {{"CanClearLog", "yes"}, {"SortField", "fld_1_1"}, {"AscSort", "1"}});
  select_row(v.list, 2);
  SYSTEMTIME suggested{};
  grid_dialogs().clear = [&](HWND, SYSTEMTIME& date, bool& all) {
    suggested = date;
    all = false;
    date.wHour = 23;
    date.wMinute = 59;
    date.wSecond = 59;
    date.wMilliseconds = 999;
    return true;
  };
  ASSERT_EQ(v.grid.query_state(grid_cmd::clear), 1);
  EXPECT_EQ(v.grid.execute(grid_cmd::clear), 1);
  requery_and_wait(v);
  // The suggestion is the selected row's day: 46000 + 2.
  SYSTEMTIME day{};
  VariantTimeToSystemTime(46002.0, &day);
  EXPECT_EQ(suggested.wYear, day.wYear);
  EXPECT_EQ(suggested.wMonth, day.wMonth);
  EXPECT_EQ(suggested.wDay, day.wDay);
  EXPECT_EQ(v.grid.row_count(), 7);
  EXPECT_EQ(cell(v, 0, 5), "row 3");
  // Everything, when the dialog says so.
  grid_dialogs().clear = [](HWND, SYSTEMTIME&, bool& all) {
    all = true;
    return true;
  };
  EXPECT_EQ(v.grid.execute(grid_cmd::clear), 1);
  requery_and_wait(v);
  EXPECT_EQ(v.grid.row_count(), 0);
}

TEST_F(GridCommands, ClearLogNeedsTheKeyAndARecordTimeColumn) {
  logtest::create_table(engine, "plain", {{"Id", 1, field_type::key}, {"Text", 2, field_type::string}});
  struct clear_case {
    const char* table;
    const char* can_clear;
    int state;
  };
  const clear_case cases[] = {{"conns", "yes", 1}, {"conns", "", 0}, {"plain", "yes", 0}};
  for (const clear_case& c : cases) {
    node("Conns", {{"DataTable", c.table}, {"CanClearLog", c.can_clear}});
    test_view& v = open_view();
    open_and_wait(v);
    EXPECT_EQ(v.grid.query_state(grid_cmd::clear), c.state) << c.table << " " << c.can_clear;
  }
}

// The save dialog answered by script: the name decides the form, only a
// lower-case ".csv" asks for commas; a cancelled dialog does nothing.
TEST_F(GridCommands, ExportAsksForAFileAndCreatesItAnew) {
  test_view& v = open_rows(3);
  int worker_parameter = -1, range = -1;
  grid_dialogs().progress = [&](HWND, IProgressClient*, int parameter, int r, const char*) {
    worker_parameter = parameter;
    range = r;
    return 1;
  };
  struct export_case {
    const char* name;
    const char* written;  // the default extension is added to a bare name
    bool csv;
  };
  const export_case cases[] = {{"out.csv", "out.csv", true}, {"OUT.CSV", "OUT.CSV", false}, {"plain", "plain.log", false}};
  // The dialog asks before it lets an existing file be replaced.
  int prompts = 0;
  HbSetMessageBoxHandler(
      [](void* count, HWND, LPCSTR, LPCSTR, UINT) {
        ++*static_cast<int*>(count);
        return IDYES;
      },
      &prompts);
  for (const export_case& c : cases) {
    const std::string path = folder + c.name;
    hbtest::write_file(folder + c.written, "old text");
    hbtest::modal_script script([&](HWND dialog, int) {
      SetDlgItemTextA(dialog, HB_FILEDLG_NAME, path.c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return false;
    });
    EXPECT_EQ(v.grid.execute(grid_cmd::export_log), 1) << c.name;
    EXPECT_EQ(v.grid.export_state().csv, c.csv) << c.name;
    EXPECT_TRUE(v.grid.export_state().all_rows);
    EXPECT_EQ(range, 3);
    EXPECT_EQ(worker_parameter, 0);
    EXPECT_EQ(std::string(v.grid.export_path()), folder + c.written);
    EXPECT_EQ(hbtest::read_file(folder + c.written), "") << c.name;
  }
  EXPECT_EQ(prompts, 3);
  hbtest::modal_script cancel([&](HWND dialog, int) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return false;
  });
  range = -1;
  EXPECT_EQ(v.grid.execute(grid_cmd::write_all), 0);
  EXPECT_EQ(range, -1);
}

// The whole way: the save dialog, the progress window and the writer.
TEST_F(GridCommands, ExportWritesEveryRowUnderTheProgressWindow) {
  test_view& v = open_rows(3, {{"SortField", "fld_1_1"}, {"AscSort", "1"}});
  const std::string path = folder + "rows.csv";
  hbtest::modal_script script([&](HWND dialog, int) {
    if (GetDlgItem(dialog, HB_FILEDLG_NAME)) {
      SetDlgItemTextA(dialog, HB_FILEDLG_NAME, path.c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
    return true;  // the progress window closes itself
  });
  EXPECT_EQ(v.grid.execute(grid_cmd::write_all), 1);
  EXPECT_EQ(hbtest::read_file(path),
            "1;12/9/2025;0;16777343;\"row 0\";32\r\n"
            "2;12/10/2025;1;16777344;\"row 1\";32\r\n"
            "3;12/11/2025;2;16777345;\"row 2\";32");
}

TEST_F(GridCommands, CopyRunsTheWorkerOverTheClipboard) {
  test_view& v = open_rows(3);
  select_row(v.list, 1);
  int worker_parameter = -1;
  grid_dialogs().progress = [&](HWND, IProgressClient*, int parameter, int, const char* caption) {
    worker_parameter = parameter;
    EXPECT_STREQ(caption, "Export Log to Clipboard");
    return 1;
  };
  empty_clipboard();
  EXPECT_EQ(v.grid.execute(grid_cmd::copy_selected), 1);
  EXPECT_EQ(worker_parameter, 1);
  EXPECT_FALSE(v.grid.export_state().all_rows);
  EXPECT_EQ(clipboard_text(), "");
}

struct popup_seen {
  std::vector<std::string> items;
  POINT at{};
  UINT choose = 0;
};

UINT CALLBACK track_popup(HMENU menu, UINT, int x, int y, HWND, LPVOID context) {
  auto* seen = static_cast<popup_seen*>(context);
  seen->items.clear();
  seen->at = POINT{x, y};
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR)
      seen->items.push_back("-");
    else
      seen->items.push_back(std::string(text) + ((state & MF_GRAYED) ? " (grey)" : ""));
  }
  return seen->choose;
}

TEST_F(GridCommands, TheContextMenuFromKeyboardAndMouse) {
  test_view& v = open_rows(5);
  select_row(v.list, 2);
  popup_seen seen;
  HbSetTrackPopupMenuHandler(track_popup, &seen);
  SendMessageA(v.list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(v.list), -1);
  const std::vector<std::string> expected = {
      "Colum&ns...", "-", "&Copy All Records", "Copy &Selected Records", "-", "&Export All Records...",
      "Export Selected &Records...", "-", "C&lear Log... (grey)", "-", "Inclu&de Selection",
      "Excl&ude Selection", "Sho&w All (grey)", "-", "Re&fresh\tF5"};
  EXPECT_EQ(seen.items, expected);
  // From the keyboard: below the marked row's first data cell.
  RECT cell{};
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  SendMessageA(v.list, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&cell));
  const POINT below = hbtest::screen_point(v.list, POINT{cell.left + 1, cell.bottom + 1});
  EXPECT_EQ(seen.at.x, below.x);
  EXPECT_EQ(seen.at.y, below.y);
  EXPECT_EQ(v.grid.context_column(), 1);
  // From the mouse: the column under the point; the chosen command runs.
  cell = RECT{};
  cell.top = 3;
  cell.left = LVIR_BOUNDS;
  SendMessageA(v.list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  const POINT at = hbtest::screen_point(v.list, POINT{cell.left + 2, 40});
  seen.choose = grid_cmd::requery;
  const uint32_t opened = v.grid.query_generation();
  SendMessageA(v.list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(v.list), MAKELPARAM(at.x, at.y));
  hbtest::pump();
  EXPECT_EQ(v.grid.context_column(), 3);
  EXPECT_EQ(seen.at.x, at.x);
  EXPECT_EQ(v.grid.query_generation(), opened + 1);
  requery_and_wait(v);
}

TEST_F(GridCommands, TheRecordDumpListsEveryColumnOfTheMarkedRow) {
  test_view& v = open_rows(4, {{"SortField", "fld_1_1"}, {"AscSort", "1"}});
  empty_clipboard();
  select_none(v.list);
  EXPECT_FALSE(v.grid.dump_record());
  select_row(v.list, 1);
  // The bytes of a value from the last to the first.
  HbInputKey(VK_CONTROL, TRUE);
  HbInputKey(VK_SHIFT, TRUE);
  hbtest::pump();
  SendMessageA(v.list, WM_KEYDOWN, 'R', 0);
  HbInputKey(VK_SHIFT, FALSE);
  HbInputKey(VK_CONTROL, FALSE);
  hbtest::pump();
  const std::string expected =
      "SQL:select fld_1_1, fld_2_11, fld_3_4, fld_4_8, fld_5_9, fld_0_13 from conns order by fld_1_1 asc"
      "\r\nFields DUMP:\r\nRecord 1/4"
      "\r\n---------------------------\r\nCaption:fld_1_1\r\nAliase:fld_1_1\r\nBase Table:conns\r\n"
      "Base Column:fld_1_1\r\nFlags:1\r\nDisplay Value:TEXT_INTEGER\r\nRule Entry:\r\nText Value:2\r\n"
      "Binary Value:(Len=4)00000002\r\n"
      "\r\n---------------------------\r\nCaption:fld_2_11\r\nAliase:fld_2_11\r\nBase Table:conns\r\n"
      "Base Column:fld_2_11\r\nFlags:1\r\nDisplay Value:TEXT_DATETIME\r\nRule Entry:\r\nText Value:12/10/2025\r\n"
      "Binary Value:(Len=8)40E6762000000000\r\n"
      "\r\n---------------------------\r\nCaption:fld_3_4\r\nAliase:fld_3_4\r\nBase Table:conns\r\n"
      "Base Column:fld_3_4\r\nFlags:1\r\nDisplay Value:TEXT_INTEGER\r\nRule Entry:\r\nText Value:1\r\n"
      "Binary Value:(Len=2)0001\r\n"
      "\r\n---------------------------\r\nCaption:fld_4_8\r\nAliase:fld_4_8\r\nBase Table:conns\r\n"
      "Base Column:fld_4_8\r\nFlags:1\r\nDisplay Value:TEXT_INTEGER\r\nRule Entry:\r\nText Value:16777344\r\n"
      "Binary Value:(Len=4)01000080\r\n"
      "\r\n---------------------------\r\nCaption:fld_5_9\r\nAliase:fld_5_9\r\nBase Table:conns\r\n"
      "Base Column:fld_5_9\r\nFlags:1\r\nDisplay Value:TEXT_STRING\r\nRule Entry:\r\nText Value:row 1\r\n"
      "Binary Value:(Len=5)3120776F72\r\n"
      "\r\n---------------------------\r\nCaption:fld_0_13\r\nAliase:fld_0_13\r\nBase Table:conns\r\n"
      "Base Column:fld_0_13\r\nFlags:1\r\nDisplay Value:TEXT_INTEGER\r\nRule Entry:\r\nText Value:32\r\n"
      "Binary Value:(Len=4)00000020\r\n";
  EXPECT_EQ(clipboard_text(), expected);
}

// A message number published as the host's engine publishes it.
class published_number {
 public:
  published_number(const char* name, uint32_t number) {
    mutex_ = CreateMutexA(nullptr, FALSE, ("mutex_" + std::string(name)).c_str());
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, name);
    if (void* view = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 4)) {
      std::memcpy(view, &number, sizeof number);
      UnmapViewOfFile(view);
    }
  }
  ~published_number() {
    CloseHandle(mapping_);
    CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_ = nullptr, mapping_ = nullptr;
};

// The host hears close-logs-viewer while the grid's log is closed, before
// the records go, and open-logs-viewer afterwards.
TEST_F(GridCommands, ClearLogClosesTheHostsLogsAroundTheDelete) {
  test_view& v = open_rows(4, {{"CanClearLog", "yes"}});
  constexpr UINT kClose = WM_APP + 71, kOpen = WM_APP + 72;
  published_number close_number(published_names::close_logs_viewer, kClose);
  published_number open_number(published_names::open_logs_viewer, kOpen);
  struct host_window : win_impl {
    std::vector<std::string> heard;
    grid_ctrl* grid = nullptr;
    LRESULT process_message(UINT message, WPARAM w, LPARAM l) override {
      if (message == kClose) heard.push_back("close, grid state " + std::to_string(grid->state()));
      if (message == kOpen) heard.push_back("open, rows " + std::to_string(grid->row_count()));
      return win_impl::process_message(message, w, l);
    }
  } host;
  host.grid = &v.grid;
  host.create(WS_POPUP, RECT{0, 0, 10, 10}, "Harbelt Notify Window", nullptr, nullptr);
  grid_dialogs().clear = [](HWND, SYSTEMTIME&, bool& all) {
    all = true;
    return true;
  };
  EXPECT_EQ(v.grid.execute(grid_cmd::clear), 1);
  requery_and_wait(v);
  EXPECT_EQ(host.heard, (std::vector<std::string>{"close, grid state 0", "open, rows 0"}));
  DestroyWindow(host.window);
}

}  // namespace
}  // namespace gridtest
