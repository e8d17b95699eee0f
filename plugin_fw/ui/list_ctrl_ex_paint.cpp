// list_ctrl_ex: cell rectangles and the drawing of one cell.
#include "plugin_fw/ui/list_ctrl_ex.h"

// Finds cell rectangles, invalidates them and paints single cells of the list. Painting starts
// with the custom-draw notification, which calls draw_cell for one cell; that asks get_item_rect
// for the area and the virtual format and colour methods for the look, so a derived class can
// change these without repeating the drawing. The shared row and column decide which cell is
// highlighted, and whoever changes them must invalidate the old and the new cell. The list view
// messages take their input in the rectangle itself: the wanted part in left and, for a subitem,
// the column in top.
RECT list_ctrl_ex::get_item_rect(int item_row, int item_column) {
  RECT r{};
  if (item_column == -1) {
    r.left = LVIR_BOUNDS;
    SendMessageA(window, LVM_GETITEMRECT, static_cast<WPARAM>(item_row),
                 reinterpret_cast<LPARAM>(&r));
  } else {
    r.top = item_column;
    r.left = LVIR_LABEL;
    SendMessageA(window, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item_row),
                 reinterpret_cast<LPARAM>(&r));
  }
  return r;
}

void list_ctrl_ex::invalidate_cell(int item_row, int item_column) {
  if (!window || item_row < 0) return;
  RECT r = get_item_rect(item_row, item_column);
  // No background erase is needed, because draw_cell fills the whole rectangle.
  InvalidateRect(window, &r, FALSE);
}

UINT list_ctrl_ex::get_cell_format(int item_column) {
  // The format stays 0, left aligned, if the column can't be read.
  LVCOLUMNA info{};
  info.mask = LVCF_FMT;
  SendMessageA(window, LVM_GETCOLUMNA, static_cast<WPARAM>(item_column),
               reinterpret_cast<LPARAM>(&info));
  UINT format = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
  // The mask leaves out other format bits, such as those for images, which would make the
  // comparison fail.
  if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
    format |= DT_RIGHT;
  else if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
    format |= DT_CENTER;
  return format;
}

COLORREF list_ctrl_ex::get_text_color(bool selected, int, int) {
  return GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
}

COLORREF list_ctrl_ex::get_back_color(bool selected, int, int) {
  return GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
}

void list_ctrl_ex::draw_cell(NMLVCUSTOMDRAW* draw) {
  const int cell_row = static_cast<int>(draw->nmcd.dwItemSpec);
  const int cell_column = draw->iSubItem;
  HDC dc = draw->nmcd.hdc;
  RECT r = get_item_rect(cell_row, cell_column);
  // Column -1 makes every cell of the current row match: with row 3 and column -1, cells (3,0) and
  // (3,1) are both highlighted.
  const bool current_cell = cell_row == row && (cell_column == column || column == -1);
  const bool selected = current_cell && GetFocus() == window;

  HBRUSH back = CreateSolidBrush(get_back_color(selected, cell_row, cell_column));
  FillRect(dc, &r, back);
  DeleteObject(back);

  char text[256] = {};
  LVITEMA item{};
  item.iSubItem = cell_column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(window, LVM_GETITEMTEXTA, static_cast<WPARAM>(cell_row),
               reinterpret_cast<LPARAM>(&item));

  int old_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old_color = SetTextColor(dc, get_text_color(selected, cell_row, cell_column));
  // The text gets a margin of one pixel on each side, taken off after the fill so that the
  // background still reaches the edges.
  r.left += 1;
  r.right -= 1;
  DrawTextA(dc, text, -1, &r, get_cell_format(cell_column));
  // The device context belongs to the control, so its colour and mode are put back.
  SetTextColor(dc, old_color);
  SetBkMode(dc, old_mode);
}
