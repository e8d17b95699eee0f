// The cell-focus report list: cell moves with keys and clicks, the
// clipboard, the parent's notifications, the context menu and its drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hb_input.h"
#include "hb_pictures.h"
#include "plugin_fw/ui/list_ctrl_ex.h"
#include "ui_host.h"

namespace {

// Attaches the list wrapper to a real report-mode list view in a host window and checks how its
// current cell reacts to input. The current cell is the public pair row and column: the tests set
// it directly, send a key, a click or a message, and read back the pair, the clipboard, the
// recorded popup call or the painted picture. Each test starts from the same grid of three rows
// and three columns, with the first cell current and the focus on the list.
class ListCtrlEx : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    HWND hwnd = CreateWindowExA(
        0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOSORTHEADER, 0, 0, 300,
        120, host.window, reinterpret_cast<HMENU>(1002), GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(list.attach(hwnd, false));
    const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
    const char* captions[] = {"Action", "Count", "Where"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = formats[c];
      column.cx = 90;
      // The structure also serves to read columns back, hence the non-const pointer; inserting
      // only reads the caption, so the cast is harmless.
      column.pszText = const_cast<char*>(captions[c]);
      SendMessageA(hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c),
                   reinterpret_cast<LPARAM>(&column));
    }
    for (int r = 0; r < 3; ++r) {
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = r;
      std::string text = "row " + std::to_string(r);
      // The list takes its own copy of the text during the call, so the local string may end with
      // the loop pass.
      item.pszText = text.data();
      SendMessageA(hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      // Starts at 1 because subitem 0 is the item's own text, set by the insertion above.
      for (int c = 1; c < 3; ++c) {
        // The text names the cell: row 2, column 1 holds "21". A copied text therefore shows which
        // cell it came from.
        std::string cell = std::to_string(r * 10 + c);
        item.iSubItem = c;
        item.pszText = cell.data();
        SendMessageA(hwnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(r),
                     reinterpret_cast<LPARAM>(&item));
      }
    }
    list.row = 0;
    list.column = 0;
    SetFocus(hwnd);
  }

  // Declared before the list, so it is built first and destroyed last; the list's parent window
  // object outlives the wrapper.
  ui_host host;
  list_ctrl_ex list;
};

TEST_F(ListCtrlEx, ArrowKeysMoveTheCellAndStopAtTheEdges) {
  struct key_case {
    int row, column;
    UINT key;
    int want_row, want_column;
  };
  // Each arrow key is tried once with room to move and once at its edge. From row 0, column 2 the
  // right key stays there instead of wrapping to row 1.
  const key_case cases[] = {
      {0, 0, VK_RIGHT, 0, 1}, {0, 2, VK_RIGHT, 0, 2}, {0, 1, VK_LEFT, 0, 0}, {0, 0, VK_LEFT, 0, 0},
      {0, 1, VK_DOWN, 1, 1},  {2, 1, VK_DOWN, 2, 1},  {1, 2, VK_UP, 0, 2},   {0, 2, VK_UP, 0, 2},
  };
  for (const key_case& c : cases) {
    list.row = c.row;
    list.column = c.column;
    hbtest::press(c.key);
    EXPECT_EQ(list.row, c.want_row) << c.row << "," << c.column << " key " << c.key;
    EXPECT_EQ(list.column, c.want_column) << c.row << "," << c.column << " key " << c.key;
  }
}

TEST_F(ListCtrlEx, AClickMakesTheHitCellCurrent) {
  RECT cell = list.get_item_rect(2, 1);
  // The middle of the cell keeps the click away from column and row borders, where rounding could
  // hit a neighbour.
  hbtest::click(list.window, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  EXPECT_EQ(list.row, 2);
  EXPECT_EQ(list.column, 1);
}

std::string clipboard_text() {
  std::string text;
  // A clipboard that cannot be opened gives a text of its own, so it is not mistaken for an empty
  // one.
  if (!OpenClipboard(nullptr)) return "(busy)";
  // The handle belongs to the clipboard: it is locked and copied while the clipboard is open, and
  // never freed here.
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      text = bytes;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void put_on_clipboard(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(memory), text, std::strlen(text) + 1);
  GlobalUnlock(memory);
  // From here the system owns the memory, so it is not freed. The block has to be movable for the
  // clipboard to accept it.
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
}

TEST_F(ListCtrlEx, CtrlCAndCtrlInsertCopyTheCurrentCellAndLeaveTheClipboardClosed) {
  struct copy_case {
    int row, column;
    UINT key;
    const char* expected;
  };
  const copy_case cases[] = {
      {1, 1, 'C', "11"},
      {2, 0, VK_INSERT, "row 2"},
      {1, -1, 'C', "before"},  // no current cell: nothing copied
      {-1, 1, VK_INSERT, "before"},
  };
  for (const copy_case& c : cases) {
    // The known text is put back for each case. If the key copies nothing, "before" is still
    // there; if it copies, the cell's text replaces it, as "11" for row 1, column 1.
    put_on_clipboard("before");
    list.row = c.row;
    list.column = c.column;
    hbtest::press(c.key, hbtest::with_ctrl);
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << c.expected;
    EXPECT_EQ(clipboard_text(), c.expected);
  }
}

TEST_F(ListCtrlEx, FocusedItemsBecomeTheRowAndDeletingTheLastItemMovesUp) {
  list.column = 2;
  // Focus is moved by message, not by key, so the row has to follow the control's own change
  // notice. The column is no part of that notice and must stay at 2.
  ListView_SetItemState(list.window, 1, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(list.row, 1);
  EXPECT_EQ(list.column, 2);
  // Row 2 is the last item. Once it is deleted only rows 0 and 1 remain, so the current row has to
  // fall back to 1 to stay within the list.
  list.row = 2;
  SendMessageA(list.window, LVM_DELETEITEM, 2, 0);
  EXPECT_EQ(list.row, 1);
}

struct popup_call {
  int calls = 0;
  POINT at{};
  HWND owner = nullptr;
};

// Replaces the real popup, which would wait for a user. Returning 0 means that no command was
// chosen.
UINT CALLBACK record_popup(HMENU, UINT, int x, int y, HWND owner, LPVOID context) {
  auto* call = static_cast<popup_call*>(context);
  ++call->calls;
  call->at = POINT{x, y};
  call->owner = owner;
  return 0;
}

TEST_F(ListCtrlEx, TheKeyboardsContextMenuOpensUnderTheCurrentCell) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "Copy");
  list.set_context_menu(menu, host.window);
  popup_call call;
  HbSetTrackPopupMenuHandler(record_popup, &call);
  list.row = 1;
  list.column = 1;
  // Windows sends the position -1, -1 when the menu is asked for by keyboard, so the list has to
  // work out a place itself.
  SendMessageA(list.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.window),
               MAKELPARAM(-1, -1));
  RECT cell = list.get_item_rect(1, 1);
  // One pixel right of the cell's left edge and one below its bottom, first in the list's client
  // coordinates and then converted, because popup menus are placed in screen coordinates.
  POINT expected{cell.left + 1, cell.bottom + 1};
  ClientToScreen(list.window, &expected);
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.at.x, expected.x);
  EXPECT_EQ(call.at.y, expected.y);
  EXPECT_EQ(call.owner, host.window);
  // Without a current cell no menu opens.
  list.column = -1;
  SendMessageA(list.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.window),
               MAKELPARAM(-1, -1));
  EXPECT_EQ(call.calls, 1);
  // The handler holds a pointer to the local record, so it has to be removed before the test
  // returns.
  HbSetTrackPopupMenuHandler(nullptr, nullptr);
  DestroyMenu(menu);
}

TEST_F(ListCtrlEx, DrawsTheCurrentCellSelectedAndAlignsTheColumns) {
  list.row = 1;
  list.column = 1;
  hbtest::repaint(list.window);
  EXPECT_TRUE(hbtest::matches_reference(list.window, "list_ctrl_ex_cell"));
}

}  // namespace
