// list_ctrl_ex: cell hits, arrow keys, focus, the parent's notifications
// and the context menu.
#include "plugin_fw/ui/list_ctrl_ex.h"

namespace {

// The high bit of the key state means held down; the low bit is a toggle and is masked away.
bool ctrl_down() {
  return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

}  // namespace

// Both cells are invalidated, the old one before the fields change: going from (2,1) to (2,2) must
// clear the highlight at (2,1) as well as draw it at (2,2). A row of -1 is accepted, since
// invalidate_cell ignores it.
void list_ctrl_ex::move_to(int new_row, int new_column) {
  invalidate_cell(row, column);
  row = new_row;
  column = new_column;
  invalidate_cell(row, column);
}

// A click beside the items gives item -1 and leaves the current cell alone; a click on the current
// cell causes no repaint.
void list_ctrl_ex::hit_cell(POINT pt) {
  LVHITTESTINFO hit{};
  hit.pt = pt;
  SendMessageA(window, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem >= 0 && (hit.iItem != row || hit.iSubItem != column))
    move_to(hit.iItem, hit.iSubItem);
}

LRESULT list_ctrl_ex::on_lbutton_down(POINT* pt) {
  if (pt) hit_cell(*pt);
  return default_proc();
}

LRESULT list_ctrl_ex::on_rbutton_down(POINT* pt) {
  if (pt) hit_cell(*pt);
  return default_proc();
}

// The arrows stop at the edges and return 0, so the list view's own navigation does not run as
// well. With 3 columns, right moves from 1 to 2 and then stays; from -1 it enters column 0, while
// left never leads back to -1.
LRESULT list_ctrl_ex::on_key_down(UINT vkey) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
  int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  int rows = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
  switch (vkey) {
    case VK_LEFT:
      if (column > 0) move_to(row, column - 1);
      return 0;
    case VK_UP:
      if (row > 0) move_to(row - 1, column);
      return 0;
    case VK_RIGHT:
      if (column < columns - 1) move_to(row, column + 1);
      return 0;
    case VK_DOWN:
      if (row < rows - 1) move_to(row + 1, column);
      return 0;
    case 'C':
    case VK_INSERT:
      // Without Ctrl both keys fall through to the control's default handling.
      if (!ctrl_down()) break;
      copy_current_cell();
      return 0;
    default: break;
  }
  return default_proc();
}

LRESULT list_ctrl_ex::on_notify(int, NMHDR*) {
  return SendMessageA(GetParent(window), WM_NOTIFY, current.wParam, current.lParam);
}

// draw_cell highlights only while the list has the focus, so the current cell is repainted once
// the default handling is done; on_kill_focus does the same.
LRESULT list_ctrl_ex::on_set_focus(HWND) {
  LRESULT result = default_proc();
  invalidate_cell(row, column);
  return result;
}

LRESULT list_ctrl_ex::on_kill_focus(HWND) {
  LRESULT result = default_proc();
  invalidate_cell(row, column);
  return result;
}

LRESULT list_ctrl_ex::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header) return 0;
  if (header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    if (handled) *handled = 1;
    switch (draw->nmcd.dwDrawStage) {
      case CDDS_PREPAINT:
      // Asking for subitem notifications at both stages is what brings the per-cell stage below;
      // CDRF_SKIPDEFAULT there keeps the control from painting over draw_cell.
      case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM: draw_cell(draw); return CDRF_SKIPDEFAULT;
      default: return 0;
    }
  }
  if (header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    // The list view's own focus moves change the row and keep the column.
    if (change->uNewState & LVIS_FOCUSED) move_to(change->iItem, column);
    return 0;
  }
  if (header->code == static_cast<UINT>(LVN_DELETEITEM)) {
    auto* deleted = reinterpret_cast<NMLISTVIEW*>(header);
    // The notification comes before the item is gone, so the count still includes it. Deleting the
    // sole row gives row -1, which the other methods take as no current cell.
    int count = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
    if (deleted->iItem == count - 1 && row != deleted->iItem - 1) row = deleted->iItem - 1;
  }
  return 0;
}

void list_ctrl_ex::set_context_menu(HMENU menu, HWND owner) {
  context_menu = menu;
  menu_owner = owner;
}

LRESULT list_ctrl_ex::on_context_menu(POINT* pt) {
  if (!context_menu || !pt) return list_ctrl::on_context_menu(pt);
  SetFocus(window);
  if (row == -1 || column == -1) return 0;
  POINT at = *pt;
  // From the keyboard: under the current cell.
  if (at.x == -1 && at.y == -1) {
    // The cell rectangle is in client coordinates, the menu needs screen ones.
    RECT cell = get_item_rect(row, column);
    at = POINT{cell.left + 1, cell.bottom + 1};
    ClientToScreen(window, &at);
  }
  TrackPopupMenu(context_menu, TPM_RIGHTBUTTON, at.x, at.y, 0, menu_owner, nullptr);
  return default_proc();
}
