// The per-table list driven as the user drives it: clicks on check boxes,
// arrows, digits, F2, the cell editor's keys, and the clamping of values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "dialogs/editor_box.h"
#include "dialogs/table_list.h"
#include "engine_resources.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include <commctrl.h>

namespace {

// Runs the list inside a real window and checks it through window messages, synthetic input and
// the list's own fields. SetUp starts the recording over, opens the host window and gives the list
// the focus; TearDown destroys the window, so each test starts with the same four rows, all boxes
// checked, 30 days and 50000 records. The fixture's helpers read cells, find points to click and
// open the cell editor. The value limits are also tested directly, without a window.
constexpr int kListId = 1006;

// A window holding the list: columns hidden, table, days, records. The
// test kit records what the window receives.
struct list_host : win_impl {
  table_list list;
  HWND view = nullptr;

  bool open() {
    if (!create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 400, 260}, "Tables", nullptr, nullptr))
      return false;
    // Watching starts before the list exists, so notices sent while it is being filled would be
    // recorded too.
    hbtest::recording().watch(window);
    view = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                           10, 10, 330, 180, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                           GetModuleHandleA(nullptr), nullptr);
    // The list is attached before it has columns or rows, because the CHECK_LIST messages below
    // are answered by the attached list and not by the plain control.
    if (!view || !list.attach(view, false)) return false;
    SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES);
    const char* captions[] = {"", "Table", "Days", "Records"};
    const int widths[] = {0, 190, 60, 60};
    for (int i = 0; i < 4; ++i) {
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
      column.fmt = i >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      column.cx = widths[i];
      column.pszText = const_cast<char*>(captions[i]);
      column.iSubItem = i;
      SendMessageA(view, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    // Only columns 2 and 3 get check boxes; column 1 stays plain text.
    SendMessageA(view, CHECK_LIST_ADD_COLUMN, 2, 0);
    SendMessageA(view, CHECK_LIST_ADD_COLUMN, 3, 0);
    const char* tables[] = {"Application", "Packet", "Security", "System"};
    for (int row = 0; row < 4; ++row) {
      LVITEMA item = {};
      item.mask = LVIF_PARAM;
      item.iItem = row;
      // The item data differs from the row number, so a notice can be checked for both: row 2
      // carries 102.
      item.lParam = 100 + row;
      SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      set_text(row, 1, tables[row]);
      set_text(row, 2, "30");
      set_text(row, 3, "50000");
      // The column travels in the low word and the row in the high word.
      SendMessageA(view, CHECK_LIST_SET_CHECK, MAKEWPARAM(2, row), 1);
      SendMessageA(view, CHECK_LIST_SET_CHECK, MAKEWPARAM(3, row), 1);
    }
    return true;
  }

  void set_text(int row, int column, const char* text) {
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(view, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  }
};

class TableList : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::use_engine_resources();
    hbtest::recording().reset();
    hbtest::recording().keep<check_list_notify>(CHECK_LIST_CHANGED);
    ASSERT_TRUE(host.open());
    // Key presses go to the window with the focus, so the list must have it before a test types.
    SetFocus(host.view);
    HbPumpMessages();
  }
  void TearDown() override {
    if (host.window) DestroyWindow(host.window);
    HbPumpMessages();
  }

  std::string text(int row, int column) {
    char buffer[64] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(host.view, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  int check(int row, int column) {
    return static_cast<int>(SendMessageA(host.view, CHECK_LIST_GET_CHECK, MAKEWPARAM(column, row), 0));
  }
  void set_check(int row, int column, int state) {
    SendMessageA(host.view, CHECK_LIST_SET_CHECK, MAKEWPARAM(column, row), state);
  }
  // The mask covers just the selected bit and the other rows are left alone, so repeated calls
  // build up a multiple selection.
  void select(int row) {
    LVITEMA item = {};
    item.state = item.stateMask = LVIS_SELECTED;
    SendMessageA(host.view, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  RECT cell(int row, int column) {
    RECT r = {};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the column in top and the
    // wanted part in left. Both are overwritten with the cell's coordinates.
    r.top = column;
    r.left = LVIR_LABEL;
    SendMessageA(host.view, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Points of a cell's check box and of its number in the list.
  POINT box_point(int row, int column) {
    RECT r = cell(row, column);
    return POINT{r.left + 8, (r.top + r.bottom) / 2};
  }
  // The value columns are right-aligned, so a point 8 pixels inside the right edge falls on the
  // number and not on the box at the left.
  POINT value_point(int row, int column) {
    RECT r = cell(row, column);
    return POINT{r.right - 8, (r.top + r.bottom) / 2};
  }
  // The CHECK_LIST_CHANGED notifications the window got.
  std::vector<check_list_notify> changes() {
    std::vector<check_list_notify> out;
    for (const auto& n : hbtest::recording().notifications(CHECK_LIST_CHANGED))
      out.push_back(n.as<check_list_notify>());
    return out;
  }
  // The editor is a child of the list, so null means that no cell is being edited.
  HWND editor() { return FindWindowExA(host.view, nullptr, "EDIT", nullptr); }
  std::string editor_text() {
    char buffer[64] = {};
    GetWindowTextA(editor(), buffer, sizeof buffer);
    return buffer;
  }
  // Opens the editor on a cell with F2 and types text over its contents.
  void edit(int row, int column, const char* typed) {
    host.list.set_current_cell(row, column);
    SetFocus(host.view);
    hbtest::press(VK_F2);
    // A failed ASSERT leaves only this helper; the calling test runs on after it.
    ASSERT_NE(editor(), nullptr);
    hbtest::type(typed);
  }

  list_host host;
};

// The limits are 1 to 366 days and 1000 to 10000000 records. Values inside the range or on its
// edge pass unchanged, such as 5 days or 1000 records.
TEST(TableValues, ValuesAreForcedIntoTheirColumnsRange) {
  struct {
    int column, typed, written;
  } const cases[] = {
      {TABLE_COLUMN_DAYS, 400, 366},          {TABLE_COLUMN_DAYS, 0, 1},
      {TABLE_COLUMN_DAYS, 5, 5},              {TABLE_COLUMN_RECORDS, 50, 1000},
      {TABLE_COLUMN_RECORDS, 20000000, 10000000}, {TABLE_COLUMN_RECORDS, 1000, 1000},
      {TABLE_COLUMN_RECORDS, -7, 1000},
  };
  for (const auto& c : cases) {
    int value = c.typed;
    EXPECT_TRUE(clamp_table_value(c.column, value));
    EXPECT_EQ(value, c.written) << c.column << " " << c.typed;
  }
  int value = 5;
  // Column 1 holds the table's name and has no range, so the call answers false.
  EXPECT_FALSE(clamp_table_value(1, value));
}

TEST_F(TableList, CommitsClampAndAnswerWhetherTheValueWasKept) {
  struct {
    int column;
    const char* typed;
    const char* written;
  } const cases[] = {
      {2, "400", "366"}, {3, "50", "1000"}, {3, "20000000", "10000000"},
      {2, "abc", "1"},   {3, "x12", "1000"}, {2, "  45", "45"},
  };
  // All cases edit row 0, so each must replace what the one before left there: "x12" is typed over
  // 10000000. Text that does not begin with a number ends at the column's minimum, while leading
  // blanks are skipped.
  for (const auto& c : cases) {
    edit(0, c.column, c.typed);
    hbtest::press(VK_RETURN);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(text(0, c.column), c.written) << c.typed;
  }
  // The list's own answers.
  host.list.edit_row = 1;
  // The edited cell is set by hand, so the commit message can be sent without an open editor.
  host.list.edit_column = 2;
  EXPECT_EQ(SendMessageA(host.view, TABLE_LIST_COMMIT, reinterpret_cast<WPARAM>("12"), 0), 1);
  // 999 days is over the limit of 366, so the answer is 0: the value was not kept as typed. The 12
  // before it was kept and gives 1.
  EXPECT_EQ(SendMessageA(host.view, TABLE_LIST_COMMIT, reinterpret_cast<WPARAM>("999"), 0), 0);
  EXPECT_EQ(SendMessageA(host.view, TABLE_LIST_COMMIT, 0, 0), 1);  // cancel
  host.list.edit_column = 1;
  // A commit aimed at the name column is refused, and the name stays as it was.
  EXPECT_EQ(SendMessageA(host.view, TABLE_LIST_COMMIT, reinterpret_cast<WPARAM>("7"), 0), 0);
  EXPECT_EQ(text(1, 1), "Packet");
}

TEST_F(TableList, ADigitOpensTheEditorHoldingJustThatDigit) {
  host.list.set_current_cell(1, 2);
  HbInputChar('5');
  HbPumpMessages();
  ASSERT_NE(editor(), nullptr);
  // The cell held 30, so this also shows that the digit replaces the old number instead of joining
  // it.
  EXPECT_EQ(editor_text(), "5");
  EXPECT_EQ(GetFocus(), editor());
  EXPECT_EQ(host.list.edit_row, 1);
  EXPECT_EQ(host.list.edit_column, 2);
  hbtest::press(VK_RETURN);
  EXPECT_EQ(text(1, 2), "5");
  EXPECT_EQ(GetFocus(), host.view);
}

TEST_F(TableList, EscapeKeepsTheTextTheCellHad) {
  edit(2, 3, "777");
  EXPECT_EQ(editor_text(), "777");
  hbtest::press(VK_ESCAPE);
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(text(2, 3), "50000");
}

TEST_F(TableList, LosingTheFocusCommitsOnce) {
  edit(0, 2, "9");
  // No key ends the edit here; moving the focus to the parent window is the only cause of the
  // commit.
  SetFocus(host.window);
  HbPumpMessages();
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(text(0, 2), "9");
}

TEST_F(TableList, DownCommitsAndMovesTheCurrentCell) {
  edit(0, 3, "2500");
  hbtest::press(VK_DOWN);
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(text(0, 3), "2500");
  // Down stores the value and then moves one row on in the same column, leaving no editor open.
  EXPECT_EQ(host.list.current_row, 1);
  EXPECT_EQ(host.list.current_column, 3);
}

TEST_F(TableList, EditingIsRefusedOnTextColumnsAndUncheckedCells) {
  host.list.set_current_cell(0, 1);
  hbtest::press(VK_F2);
  EXPECT_EQ(editor(), nullptr);
  // The host checks every value box when it opens, so the box must be cleared first for F2 to be
  // refused.
  set_check(1, 2, 0);
  host.list.set_current_cell(1, 2);
  hbtest::press(VK_F2);
  EXPECT_EQ(editor(), nullptr);
}

TEST_F(TableList, ArrowsMoveTheCurrentCellInsideTheTable) {
  struct {
    UINT key;
    int row, column;
  } const steps[] = {
      {VK_LEFT, 0, 1},  // column 1 is the leftmost current column
      {VK_RIGHT, 0, 2}, {VK_RIGHT, 0, 3}, {VK_RIGHT, 0, 3},  // the last column stays
      {VK_UP, 0, 3},    {VK_DOWN, 1, 3},  {VK_DOWN, 2, 3},   {VK_DOWN, 3, 3}, {VK_DOWN, 3, 3},
  };
  // Each step starts where the last one ended, so the order of the table matters. At an edge the
  // cell stays put: Right at column 3 and Down at row 3 change nothing.
  for (const auto& s : steps) {
    hbtest::press(s.key);
    EXPECT_EQ(host.list.current_row, s.row);
    EXPECT_EQ(host.list.current_column, s.column);
  }
}

TEST_F(TableList, SpaceTogglesTheCurrentValueCellOnly) {
  host.list.set_current_cell(2, 3);
  HbInputChar(' ');
  HbPumpMessages();
  EXPECT_EQ(check(2, 3), 0);
  EXPECT_EQ(check(2, 2), 1);
  // State 2 is neither checked nor unchecked, and Space must leave it as it is.
  set_check(2, 2, 2);
  host.list.set_current_cell(2, 2);
  HbInputChar(' ');
  HbPumpMessages();
  EXPECT_EQ(check(2, 2), 2);  // a fixed state stays
}

TEST_F(TableList, ClickOnASelectedRowsBoxSetsEverySelectedRow) {
  set_check(0, 2, 1);
  set_check(1, 2, 0);
  set_check(2, 2, 1);
  set_check(3, 2, 2);
  for (int row = 0; row < 4; ++row) select(row);
  // Row 0 was checked, so the click clears it, and the other selected rows take that new state
  // instead of each toggling: row 1 was clear and stays clear. Row 3 is in the fixed state 2 and
  // is passed over.
  hbtest::click(host.view, box_point(0, 2));
  EXPECT_EQ(check(0, 2), 0);
  EXPECT_EQ(check(1, 2), 0);
  EXPECT_EQ(check(2, 2), 0);
  EXPECT_EQ(check(3, 2), 2);
  const auto changed = changes();
  // Four rows are selected but three notices are expected, the last for row 2; the fixed row sends
  // none.
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[2].row, 2);
  EXPECT_EQ(changed[2].subitem, 2);
  EXPECT_EQ(changed[2].state, 0);
  EXPECT_EQ(changed[2].item_data, 102);
  EXPECT_EQ(host.list.current_row, 0);
  EXPECT_EQ(host.list.current_column, 2);
}

TEST_F(TableList, ClickOnAnUnselectedRowsBoxTogglesOnlyIt) {
  hbtest::click(host.view, box_point(2, 3));
  EXPECT_EQ(check(2, 3), 0);
  // The host set eight boxes by message when it opened, and none of them is counted here: only the
  // user's click is reported.
  ASSERT_EQ(changes().size(), 1u);
  EXPECT_EQ(changes()[0].item_data, 102);
  EXPECT_EQ(check(1, 3), 1);
}

TEST_F(TableList, DoubleClickOnTheBoxTogglesOnceAndOnTheNumberEdits) {
  // Were both clicks of the pair to toggle, the box would be back at 1.
  hbtest::double_click(host.view, box_point(1, 2));
  EXPECT_EQ(check(1, 2), 0);
  EXPECT_EQ(editor(), nullptr);
  // The records box of this row is still checked, which editing requires.
  hbtest::double_click(host.view, value_point(1, 3));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor_text(), "50000");
  hbtest::press(VK_ESCAPE);
}

TEST_F(TableList, Picture) {
  // Together with the untouched boxes this puts states 0, 1 and 2 and a current cell into one
  // picture.
  set_check(1, 2, 0);
  set_check(2, 3, 2);
  host.list.set_current_cell(0, 3);
  EXPECT_TRUE(hbtest::matches_reference(host.window, "table_list"));
}

}  // namespace
