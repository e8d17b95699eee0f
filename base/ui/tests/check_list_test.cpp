#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>

#include "base/module.h"
#include "hb_input.h"
#include "hb_recording.h"
#include "ui/check_list_ctrl.h"
#include "check_list_fill.h"
#include "ui_test_ids.h"

namespace {

const char* const kRows[] = {"Time", "Application", "Remote address", "Port", "Protocol"};

}  // namespace

// Three columns (two check columns and the column name), five rows.
void fill_check_list(HWND list) {
  const char* captions[] = {"Show", "Filter", "Column"};
  const int widths[] = {40, 50, 200};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = widths[i];
    column.pszText = const_cast<char*>(captions[i]);
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  for (int row = 0; row < 5; ++row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = 100 + row;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.mask = LVIF_TEXT;
    item.iSubItem = 2;
    item.pszText = const_cast<char*>(kRows[row]);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(list, CHECK_LIST_ADD_COLUMN, 0, 0);
  SendMessageA(list, CHECK_LIST_ADD_COLUMN, 1, 0);
}

namespace {

// A window whose list view child is a check list: subitem 0 and 1 are
// check columns, rows carry 100 + row as item data. The test kit records
// what the window receives.
struct list_host : win_impl {
  check_list_ctrl checks;
  HWND list = nullptr;

  bool open() {
    if (!create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 450, 300}, "Columns", nullptr, nullptr))
      return false;
    hbtest::recording().watch(window);
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                           10, 10, 360, 180, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CHECKS)),
                           GetModuleHandleA(nullptr), nullptr);
    if (!list || !checks.attach(list, false)) return false;
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    fill_check_list(list);
    return true;
  }
};

class CheckList : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    InitCommonControls();
    hbtest::recording().reset();
    hbtest::recording().keep<check_list_notify>(CHECK_LIST_CHANGED);
    ASSERT_TRUE(host.open());
    HbPumpMessages();
  }
  void TearDown() override {
    if (host.window) DestroyWindow(host.window);
  }

  int check(int row, int subitem) {
    return static_cast<int>(SendMessageA(host.list, CHECK_LIST_GET_CHECK, MAKEWPARAM(subitem, row), 0));
  }
  void set(int row, int subitem, int state) {
    SendMessageA(host.list, CHECK_LIST_SET_CHECK, MAKEWPARAM(subitem, row), state);
  }
  void select(int row, bool on) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = on ? LVIS_SELECTED : 0;
    SendMessageA(host.list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  bool selected(int row) { return SendMessageA(host.list, LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0; }
  // The top-left corner of a check box in list client coordinates.
  POINT box(int row, int subitem) {
    RECT r = {};
    r.top = subitem;
    r.left = LVIR_BOUNDS;
    if (subitem == 0) {
      SendMessageA(host.list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
      return POINT{r.left + (r.bottom - r.top) / 2 - 1, (r.top + r.bottom) / 2 - 5};
    }
    SendMessageA(host.list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2 - 5, (r.top + r.bottom) / 2 - 5};
  }
  void click_box(int row, int subitem) {
    POINT p = box(row, subitem);
    hbtest::click(host.list, {p.x + 5, p.y + 5});
  }
  // The CHECK_LIST_CHANGED notifications the window got.
  std::vector<check_list_notify> changes() {
    std::vector<check_list_notify> out;
    for (const auto& n : hbtest::recording().notifications(CHECK_LIST_CHANGED))
      out.push_back(n.as<check_list_notify>());
    return out;
  }

  list_host host;
};

TEST_F(CheckList, PrivateMessagesSetAndGetChecks) {
  EXPECT_EQ(SendMessageA(host.list, CHECK_LIST_SET_CHECK, MAKEWPARAM(2, 0), 1), 0);  // not a check column
  EXPECT_EQ(check(0, 2), -1);
  EXPECT_EQ(SendMessageA(host.list, CHECK_LIST_SET_CHECK, MAKEWPARAM(1, 0), 1), 1);
  EXPECT_EQ(check(0, 1), 1);
  EXPECT_EQ(check(0, 0), 0);
  EXPECT_EQ(check(500, 1), 0);  // far beyond any row: read after growing, never past the array
  set(500, 1, 2);
  EXPECT_EQ(check(500, 1), 2);
  EXPECT_TRUE(changes().empty());  // setting from the program sends nothing
}

TEST_F(CheckList, ClickOnAnUnselectedRowTogglesOnlyItThenSelectsIt) {
  select(0, true);
  click_box(3, 1);
  EXPECT_EQ(check(3, 1), 1);
  EXPECT_EQ(check(0, 1), 0);
  EXPECT_TRUE(selected(3));
  ASSERT_EQ(changes().size(), 1u);
  const check_list_notify n = changes()[0];
  EXPECT_EQ(n.header.hwndFrom, host.list);
  EXPECT_EQ(n.header.idFrom, static_cast<UINT_PTR>(IDC_CHECKS));
  EXPECT_EQ(n.header.code, CHECK_LIST_CHANGED);
  EXPECT_EQ(n.row, 3);
  EXPECT_EQ(n.subitem, 1);
  EXPECT_EQ(n.state, 1);
  EXPECT_EQ(n.item_data, 103);

  click_box(3, 1);  // now selected: toggles back
  EXPECT_EQ(check(3, 1), 0);
}

TEST_F(CheckList, ClickOnASelectedRowSetsEverySelectedRowButUnavailableOnes) {
  set(1, 0, 0);
  set(2, 0, 1);
  set(4, 0, 2);
  select(1, true);
  select(2, true);
  select(4, true);
  click_box(1, 0);  // row 1 was 0: every selected toggleable cell becomes 1
  EXPECT_EQ(check(1, 0), 1);
  EXPECT_EQ(check(2, 0), 1);
  EXPECT_EQ(check(4, 0), 2);
  EXPECT_EQ(check(0, 0), 0);
  ASSERT_EQ(changes().size(), 2u);
  EXPECT_EQ(changes()[0].row, 1);
  EXPECT_EQ(changes()[1].row, 2);
  EXPECT_EQ(changes()[1].item_data, 102);
  EXPECT_TRUE(selected(1) && selected(2) && selected(4));
}

TEST_F(CheckList, ClickOnAnUnavailableCellChangesNothing) {
  set(2, 1, 2);
  click_box(2, 1);
  EXPECT_EQ(check(2, 1), 2);
  EXPECT_TRUE(changes().empty());
  EXPECT_TRUE(selected(2));  // the list view still selects the row
}

TEST_F(CheckList, SpaceTogglesSelectedRowsAsTheFirstCellDecides) {
  set(1, 0, 0);
  set(2, 0, 1);
  set(1, 1, 2);  // skipped
  set(2, 1, 0);
  select(1, true);
  select(2, true);
  LVITEMA focus = {};
  focus.state = focus.stateMask = LVIS_FOCUSED;
  SendMessageA(host.list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&focus));
  SetFocus(host.list);
  HbInputChar(' ');
  HbPumpMessages();
  EXPECT_EQ(check(1, 0), 1);
  EXPECT_EQ(check(2, 0), 1);
  EXPECT_EQ(check(1, 1), 2);
  EXPECT_EQ(check(2, 1), 1);
  EXPECT_EQ(changes().size(), 3u);
}

TEST_F(CheckList, SpaceWithoutAFocusedRowDoesNothing) {
  set(0, 0, 0);
  EXPECT_EQ(SendMessageA(host.list, WM_CHAR, ' ', 0), 0);
  EXPECT_EQ(check(0, 0), 0);
}

TEST_F(CheckList, CustomDrawPaintsTheStateBoxes) {
  set(0, 1, 1);
  set(1, 1, 0);
  set(2, 1, 2);
  set(3, 1, 3);
  InvalidateRect(host.list, nullptr, TRUE);
  UpdateWindow(host.list);
  HDC dc = GetDC(host.list);
  POINT on = box(0, 1), off = box(1, 1), na = box(2, 1), none = box(3, 1);
  EXPECT_EQ(GetPixel(dc, on.x, on.y), RGB(128, 128, 128));  // the frame
  EXPECT_EQ(GetPixel(dc, on.x + 4, on.y + 7), RGB(0, 0, 0));  // the tick
  EXPECT_EQ(GetPixel(dc, off.x + 4, off.y + 7), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, off.x, off.y), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(dc, na.x + 3, na.y + 3), RGB(160, 160, 160));  // hatched
  EXPECT_NE(GetPixel(dc, none.x, none.y), RGB(128, 128, 128));  // state 3 draws nothing
  ReleaseDC(host.list, dc);
}

}  // namespace
