// header_tree_ctrl: the cells painted over each row after the tree has drawn it, in the header's columns and alignments.
#include <algorithm>
#include <cstring>

#include "header_tree_ctrl.h"

namespace {

// The room an image takes before a label, taken by the first cell of a
// row without one.
constexpr int kImageRoom = 16;
constexpr int kCellPad = 2;

// The format is zeroed beforehand, so a column that cannot be read comes out left-aligned.
UINT alignment_of(HWND header, int column) {
  HDITEMA item{};
  item.mask = HDI_FORMAT;
  SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  switch (item.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: return DT_RIGHT;
    case HDF_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

void fill(HDC dc, const RECT& area, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

}  // namespace

// The default leaves the cell as prepared: the placeholder text in the row's own colours. Derived
// classes fill in what they want to change.
void header_tree_ctrl::get_cell(const NMTVCUSTOMDRAW&, LPARAM, int, cell&) {}

// Each stage has to ask for the next: the tree reports single rows only if the first answer
// requests them, and reports a row's end only if the row's start does. The cells are painted at
// that end, over the tree's own drawing.
LRESULT header_tree_ctrl::on_reflected_notify(NMHDR* header, int* handled) {
  if (!header || header->code != NM_CUSTOMDRAW) return 0;
  auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
  if (handled) *handled = 1;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: paint_cells(draw); return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

void header_tree_ctrl::paint_cells(NMTVCUSTOMDRAW* draw) {
  if (!header_window) return;
  auto node = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
  TVITEMA item{};
  item.mask = TVIF_STATE | TVIF_PARAM | TVIF_IMAGE;
  item.hItem = node;
  item.stateMask = TVIS_BOLD;
  if (!SendMessageA(window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return;
  RECT label{};
  std::memcpy(&label, &node, sizeof node);  // the item goes in where the rectangle comes out
  // TRUE asks for the label's rectangle alone. The call fails for a row that is not visible, and
  // nothing is painted then.
  if (!SendMessageA(window, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label))) return;
  const bool images = SendMessageA(window, TVM_GETIMAGELIST, TVSIL_NORMAL, 0) != 0;
  // With an image list, a row lacking an image starts in the empty image space: a label at 40
  // starts at 24.
  const int first = label.left - (images && item.iImage < 0 ? kImageRoom : 0);
  const int count = static_cast<int>(SendMessageA(header_window, HDM_GETITEMCOUNT, 0, 0));
  int end = first;
  for (int c = 0; c < count; ++c) {
    int left = 0, right = 0;
    if (column_edges(c, left, right)) end = std::max(end, right);
  }
  HDC dc = draw->nmcd.hdc;
  const RECT row{first, draw->nmcd.rc.top, std::max(end, static_cast<int>(draw->nmcd.rc.right)), draw->nmcd.rc.bottom};
  // Covers the tree's own label from its start onwards. What lies left of it, such as lines and
  // buttons, stays as the tree drew it.
  fill(dc, row, draw->clrTextBk);
  HGDIOBJ old_font = SelectObject(dc, (item.state & TVIS_BOLD) ? bold_font : normal_font);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  for (int c = 0; c < count; ++c) {
    int left = 0, right = 0;
    if (!column_edges(c, left, right)) continue;
    // The first cell begins at the label instead of the column's edge, which keeps the indentation
    // of nested rows.
    if (c == 0) left = first;
    cell content;
    content.text_colour = draw->clrText;
    content.background = draw->clrTextBk;
    get_cell(*draw, item.lParam, c, content);
    RECT area{left, row.top, right, row.bottom};
    // The row's background is already down, so only a differing cell is filled.
    if (content.background != draw->clrTextBk) fill(dc, area, content.background);
    SetTextColor(dc, content.text_colour);
    area.left += kCellPad;
    area.right -= kCellPad;
    DrawTextA(dc, content.text.c_str(), -1, &area,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | alignment_of(header_window, c));
  }
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
  if (GetFocus() == window && (draw->nmcd.uItemState & CDIS_FOCUS)) {
    // The focus frame ends with the last column, even where the row's fill runs on to the client's
    // edge.
    const RECT focus{first, row.top, end, row.bottom};
    DrawFocusRect(dc, &focus);
  }
}
