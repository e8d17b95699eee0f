// The list view's geometry: rows and columns on the screen, item and
// sub-item rectangles, hit tests, and scrolling (report and list views by
// whole rows or columns, horizontally by pixels).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commctrl/header.h"
#include "commctrl/listview.h"

namespace hb::cc::lv {
namespace {

// Turns item indexes into client-area rectangles and back again, and owns the scroll position that
// both directions depend on. Position is kept in lv.top, counted in whole lines (rows in report
// and icon views, columns in list view), and in lv.scroll_x, pixels that stay 0 outside report
// view. Item rectangles come from item_parts, and hit testing, invalidation and painting bounds
// build on them. layout must run after a change of size, item count or columns, because it clamps
// the position and sets the bar ranges; scroll_to then moves within those limits and is where the
// other scrolling functions end up.
constexpr int kIconCellWidth = 75;

// A missing image list gives 0 by 0, so the state or icon part collapses to zero width and the
// label moves left with no special case in the callers.
SIZE image_size(const listview& lv, int which) {
  int cx = 0, cy = 0;
  if (lv.images[which]) ImageList_GetIconSize(lv.images[which], &cx, &cy);
  return SIZE{cx, cy};
}

// Measures the font on first use and keeps the result in lv.line_height, through the const
// reference. A value of 0 or less means not measured yet, so whoever changes the font has to reset
// it or the old height stays in use.
int text_line(const listview& lv) {
  if (lv.line_height <= 0) const_cast<listview&>(lv).line_height = cc::text_height(lv.font ? lv.font : cc::default_font());
  return lv.line_height;
}

// The parts of an item laid out in a row: state image, icon, label.
struct parts {
  // Client coordinates with right and bottom excluded. A part that is absent has zero width rather
  // than a flag of its own.
  RECT bounds{}, state{}, icon{}, label{};
};

// Cells of the small-icon and icon views (and columns of the list view).
SIZE cell_size(const listview& lv) {
  DWORD v = view_type(lv);
  if (v == LVS_ICON) {
    SIZE big = image_size(lv, LVSIL_NORMAL);
    // With 32 by 32 icons the width is max(75, 40) = 75 and the height is 32 + text + 10.
    // item_parts spends 36 of that height on the icon and its gaps, which leaves the label its
    // text line plus 6 pixels.
    return SIZE{std::max<LONG>(kIconCellWidth, big.cx + 8), big.cy + text_line(lv) + 10};
  }
  int w = lv.list_column_width > 0 ? lv.list_column_width : 100;
  return SIZE{w, item_height(lv)};
}

// Items per line: rows in one column of the list view, cells in one row of the icon views. Only
// whole cells count, so a 250 pixel high list with 20 pixel items gives 12. The minimum of 1
// matters because callers divide by the result, even when the window is smaller than one cell.
int per_line(const listview& lv) {
  RECT cr = client_rect(lv);
  SIZE c = cell_size(lv);
  if (view_type(lv) == LVS_LIST) return std::max(1, static_cast<int>(cr.bottom / c.cy));
  return std::max(1, static_cast<int>(cr.right / c.cx));
}

// A row of state image, icon and label from x within [left, right).
parts row_parts(const listview& lv, int left, int right, int top, int indent) {
  parts p;
  int ih = item_height(lv);
  SIZE st = image_size(lv, LVSIL_STATE), sm = image_size(lv, LVSIL_SMALL);
  p.bounds = RECT{left, top, right, top + ih};
  int x = left;
  p.state = RECT{x, top, x + st.cx, top + ih};
  x += st.cx + indent * sm.cx;
  p.icon = RECT{x, top, x + sm.cx, top + ih};
  x += sm.cx;
  // A narrow column can end before the icon does; the min keeps the label empty instead of letting
  // its left edge pass its right one.
  p.label = RECT{std::min(x, right), top, right, top + ih};
  return p;
}

// The arithmetic also works for items scrolled out of view: they get coordinates that are negative
// or past the client edge. Callers that care about visibility have to check it themselves.
parts item_parts(listview& lv, int i) {
  DWORD v = view_type(lv);
  // lv.items is read only for a valid index in a list that is not owner-data; otherwise the indent
  // is 0.
  int indent = (!owner_data(lv) && valid(lv, i)) ? lv.items[static_cast<size_t>(i)].indent : 0;
  if (v == LVS_REPORT) {
    int y = header_height(lv) + (i - lv.top) * item_height(lv);
    int x0 = -lv.scroll_x;
    auto lefts = column_lefts(lv);
    // Column 0 need not be leftmost, since the header order can move it. With scroll_x 30, a left
    // of 100 and a width of 80, its icon and label are laid out between x = 70 and x = 150.
    int c0 = lefts.empty() ? 0 : lefts[0];
    parts p = row_parts(lv, x0 + c0, x0 + c0 + column_width(lv, 0), y, indent);
    // row_parts set the bounds to column 0 alone; in report view the item spans the columns
    // together.
    p.bounds = RECT{x0, y, x0 + total_width(lv), y + item_height(lv)};
    return p;
  }
  SIZE c = cell_size(lv);
  int n = per_line(lv);
  if (v == LVS_LIST) {
    // The list view fills downwards, then across. With 12 rows to a column and top 1, item 29 is
    // in column 2 - 1 = 1, row 5.
    int col = i / n - lv.top, row = i % n;
    return row_parts(lv, col * c.cx, (col + 1) * c.cx, row * c.cy, indent);
  }
  int row = i / n - lv.top, col = i % n;
  if (v == LVS_SMALLICON) return row_parts(lv, col * c.cx, (col + 1) * c.cx, row * c.cy, indent);
  // Icon view: the icon centred at the top of the cell, the label below.
  parts p;
  SIZE big = image_size(lv, LVSIL_NORMAL);
  int left = col * c.cx, top = row * c.cy;
  p.bounds = RECT{left, top, left + c.cx, top + c.cy};
  p.icon = RECT{left + (c.cx - big.cx) / 2, top + 2, left + (c.cx + big.cx) / 2, top + 2 + big.cy};
  // Zero width, but placed at the icon: item_rect unites the state rectangle with the others, and
  // one left at 0,0 would stretch the result to the client's corner.
  p.state = RECT{p.icon.left, p.icon.top, p.icon.left, p.icon.bottom};
  p.label = RECT{left, p.icon.bottom + 2, left + c.cx, top + c.cy};
  return p;
}

// Right and bottom edges are excluded, so a point on the border of two neighbouring cells belongs
// to just one, and an empty part contains no point.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT unite(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The largest lv.top that still fills the view. Lines are rounded up: 23 items at 5 per line make
// 5 lines, and with 3 visible the limit is 2. The result is 0 when everything fits, so it can
// serve as the upper bound of a clamp.
int max_top(const listview& lv) {
  int n = count(lv);
  DWORD v = view_type(lv);
  if (v == LVS_REPORT) return std::max(0, n - std::max(1, rows_per_page(lv)));
  RECT cr = client_rect(lv);
  SIZE c = cell_size(lv);
  int lines = (n + per_line(lv) - 1) / per_line(lv);
  int visible = v == LVS_LIST ? std::max(1, static_cast<int>(cr.right / c.cx)) : std::max(1, static_cast<int>(cr.bottom / c.cy));
  return std::max(0, lines - visible);
}

int max_scroll_x(const listview& lv) {
  if (view_type(lv) != LVS_REPORT) return 0;
  return std::max(0, total_width(lv) - static_cast<int>(client_rect(lv).right));
}

// max is the last position, not a count, because Windows treats nMax as inclusive. Ten rows with a
// page of 10 give the range 0 to 9, which fits the page, and the bar hides. An empty list passes
// -1, raised here to 0.
void set_bar(listview& lv, int bar, int max, int page, int pos) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, max);
  si.nPage = static_cast<UINT>(std::max(0, page));
  si.nPos = pos;
  SetScrollInfo(lv.hwnd, bar, &si, TRUE);
}

void place_header(listview& lv) {
  if (!lv.header) return;
  bool show = view_type(lv) == LVS_REPORT && !(style(lv) & LVS_NOCOLUMNHEADER);
  if (!show) {
    if (IsWindowVisible(lv.header)) ShowWindow(lv.header, SW_HIDE);
    return;
  }
  RECT cr = client_rect(lv);
  WINDOWPOS wp{};
  HDLAYOUT hl{&cr, &wp};
  SendMessageA(lv.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&hl));
  // The header slides left with the columns and grows by the same amount, so its right end still
  // reaches the client edge: scrolled by 40 in a 300 pixel client, it sits at -40 and is 340 wide.
  SetWindowPos(lv.header, nullptr, wp.x - lv.scroll_x, wp.y, wp.cx + lv.scroll_x, wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace

// The tallest of text plus 4 pixels and either image plus 1. Changing the font or an image list
// therefore changes row positions and page sizes, not only the look of a row.
int item_height(const listview& lv) {
  int h = text_line(lv) + 4;
  SIZE sm = image_size(lv, LVSIL_SMALL), st = image_size(lv, LVSIL_STATE);
  return std::max({h, static_cast<int>(sm.cy) + 1, static_cast<int>(st.cy) + 1});
}

int header_height(const listview& lv) {
  if (view_type(lv) != LVS_REPORT || (style(lv) & LVS_NOCOLUMNHEADER) || !lv.header) return 0;
  return cc::header_height(lv.header);
}

RECT client_rect(const listview& lv) {
  RECT r{};
  GetClientRect(lv.hwnd, &r);
  return r;
}

// Counts whole rows only, unlike visible_rows, and in report view can be 0 when the window is very
// low; callers that step or divide by pages raise it to 1. Icon views answer the item count.
int rows_per_page(const listview& lv) {
  RECT cr = client_rect(lv);
  DWORD v = view_type(lv);
  if (v == LVS_REPORT) return std::max(0, static_cast<int>(cr.bottom - header_height(lv)) / item_height(lv));
  SIZE c = cell_size(lv);
  if (v == LVS_LIST) return per_line(lv) * std::max(1, static_cast<int>(cr.right / c.cx));
  return count(lv);
}

int column_count(const listview& lv) { return static_cast<int>(lv.columns.size()); }

std::vector<int> column_order(const listview& lv) {
  auto order = cc::header_order(lv.header);
  // When the header's order does not match the columns in number, plain index order is used, so
  // that callers can index per-column arrays with the entries.
  if (order.size() != lv.columns.size()) {
    order.resize(lv.columns.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  }
  return order;
}

// Indexed by column, not by place on screen, and before horizontal scrolling. With order 2, 0, 1
// and widths 50, 60, 70 the result is 70, 120, 0.
std::vector<int> column_lefts(const listview& lv) {
  std::vector<int> lefts(lv.columns.size(), 0);
  int x = 0;
  for (int idx : column_order(lv)) {
    lefts[static_cast<size_t>(idx)] = x;
    x += column_width(lv, idx);
  }
  return lefts;
}

int total_width(const listview& lv) {
  int x = 0;
  for (int k = 0; k < column_count(lv); ++k) x += column_width(lv, k);
  return x;
}

// LVIR_BOUNDS and unlisted codes fall through to the end: the full row in report view, otherwise
// the union of the three parts.
RECT item_rect(listview& lv, int i, int code) {
  parts p = item_parts(lv, i);
  switch (code) {
    case LVIR_ICON: return p.icon;
    case LVIR_LABEL: return p.label;
    case LVIR_SELECTBOUNDS:
      if (view_type(lv) == LVS_REPORT && (lv.ex_style & LVS_EX_FULLROWSELECT)) return p.bounds;
      return unite(p.icon, p.label);
  }
  if (view_type(lv) != LVS_REPORT) return unite(unite(p.state, p.icon), p.label);
  return p.bounds;
}

RECT state_rect(listview& lv, int i) { return item_parts(lv, i).state; }

// For sub above 0 in report view, sub must be below the column count, as it indexes the lefts
// unchecked.
RECT subitem_rect(listview& lv, int i, int sub, int code) {
  if (sub == 0 || view_type(lv) != LVS_REPORT) return item_rect(lv, i, code);
  parts p = item_parts(lv, i);
  int left = -lv.scroll_x + column_lefts(lv)[static_cast<size_t>(sub)];
  RECT r{left, p.bounds.top, left + column_width(lv, sub), p.bounds.bottom};
  SIZE sm = image_size(lv, LVSIL_SMALL);
  bool images = (lv.ex_style & LVS_EX_SUBITEMIMAGES) && sm.cx > 0;
  if (code == LVIR_ICON) return RECT{r.left, r.top, r.left + (images ? sm.cx : 0), r.bottom};
  if (code == LVIR_LABEL && images) {
    cell c = get_cell(lv, i, sub, true);
    // Only a cell that has an image gives up room for it; without one the label starts at the
    // column's left edge.
    if (c.image >= 0) r.left = std::min(r.right, r.left + sm.cx);
  }
  return r;
}

// Returns the item index or -1, and iItem is filled in only on a real hit. Points outside the
// client area get direction flags and stop early. In report view the row comes from a division;
// other views try the rectangles of the visible items.
int hit_test(listview& lv, LVHITTESTINFO* info, bool subitems) {
  if (!info) return -1;
  info->flags = 0;
  info->iItem = -1;
  info->iSubItem = 0;
  POINT p = info->pt;
  RECT cr = client_rect(lv);
  if (p.x < cr.left) info->flags |= LVHT_TOLEFT;
  if (p.x >= cr.right) info->flags |= LVHT_TORIGHT;
  if (p.y < cr.top) info->flags |= LVHT_ABOVE;
  if (p.y >= cr.bottom) info->flags |= LVHT_BELOW;
  if (info->flags) return -1;
  int found = -1;
  if (view_type(lv) == LVS_REPORT) {
    int hh = header_height(lv);
    if (p.y >= hh) {
      int row = lv.top + (p.y - hh) / item_height(lv);
      if (row < count(lv)) found = row;
    }
  } else {
    int first = 0, last = -1;
    visible_rows(lv, &first, &last);
    for (int k = first; k <= last && found < 0; ++k)
      if (inside(item_rect(lv, k, LVIR_BOUNDS), p)) found = k;
  }
  if (found < 0) {
    info->flags = LVHT_NOWHERE;
    return -1;
  }
  parts pt = item_parts(lv, found);
  int column = 0;
  if (view_type(lv) == LVS_REPORT) {
    column = -1;
    auto lefts = column_lefts(lv);
    for (int k = 0; k < column_count(lv); ++k) {
      int left = -lv.scroll_x + lefts[static_cast<size_t>(k)];
      if (p.x >= left && p.x < left + column_width(lv, k)) column = k;
    }
    if (column < 0) {
      // The point is level with a row but beside the columns, for example right of the last one.
      // That is not a hit, even with full row select.
      info->flags = LVHT_NOWHERE;
      if (subitems) info->iItem = -1;
      return -1;
    }
  }
  UINT flags = 0;
  if (column == 0) {
    if (lv.images[LVSIL_STATE] && inside(pt.state, p)) flags = LVHT_ONITEMSTATEICON;
    else if (inside(pt.icon, p)) flags = LVHT_ONITEMICON;
    else if (inside(pt.label, p)) flags = LVHT_ONITEMLABEL;
    else flags = (view_type(lv) == LVS_REPORT && (lv.ex_style & LVS_EX_FULLROWSELECT)) ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  } else {
    flags = (subitems || (lv.ex_style & LVS_EX_FULLROWSELECT)) ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  }
  info->flags = flags;
  if (flags == LVHT_NOWHERE) return -1;
  info->iItem = found;
  info->iSubItem = subitems ? column : 0;
  return found;
}

void layout(listview& lv) {
  // Showing or hiding a scroll bar resizes the client area, and the resulting size message can
  // arrive while this function runs. The flag makes a nested call return at once.
  if (lv.in_layout || !lv.hwnd) return;
  lv.in_layout = true;
  // One bar appearing shrinks the client area and may make the other necessary, so the steps
  // repeat until the size holds. The limit of three ends the loop if the bars keep switching.
  for (int pass = 0; pass < 3; ++pass) {
    RECT before = client_rect(lv);
    lv.top = std::clamp(lv.top, 0, max_top(lv));
    lv.scroll_x = std::clamp(lv.scroll_x, 0, max_scroll_x(lv));
    // Comes after the clamping, since the header's position is taken from scroll_x.
    place_header(lv);
    if (!(style(lv) & LVS_NOSCROLL)) {
      DWORD v = view_type(lv);
      RECT cr = client_rect(lv);
      int n = count(lv);
      if (v == LVS_REPORT) {
        set_bar(lv, SB_VERT, n - 1, rows_per_page(lv), lv.top);
        set_bar(lv, SB_HORZ, total_width(lv) - 1, cr.right, lv.scroll_x);
      } else if (v == LVS_LIST) {
        SIZE c = cell_size(lv);
        int cols = (n + per_line(lv) - 1) / per_line(lv);
        set_bar(lv, SB_VERT, 0, 0, 0);
        set_bar(lv, SB_HORZ, cols - 1, std::max(1, static_cast<int>(cr.right / c.cx)), lv.top);
      } else {
        SIZE c = cell_size(lv);
        int rows = (n + per_line(lv) - 1) / per_line(lv);
        set_bar(lv, SB_HORZ, 0, 0, 0);
        set_bar(lv, SB_VERT, rows - 1, std::max(1, static_cast<int>(cr.bottom / c.cy)), lv.top);
      }
    }
    RECT after = client_rect(lv);
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
  lv.in_layout = false;
}

// Accepts out-of-range targets, so callers can add a step without checking limits. Nothing is
// repainted and no label edit ends when the clamped position equals the current one.
void scroll_to(listview& lv, int top, int x) {
  top = std::clamp(top, 0, max_top(lv));
  x = std::clamp(x, 0, max_scroll_x(lv));
  if (top == lv.top && x == lv.scroll_x) return;
  bool moved_x = x != lv.scroll_x;
  int rows = top - lv.top;
  if (lv.edit) end_label_edit(lv, false);  // the label moves away from its editor
  lv.top = top;
  lv.scroll_x = x;
  if (!(style(lv) & LVS_NOSCROLL)) {
    DWORD v = view_type(lv);
    if (v == LVS_REPORT) {
      SetScrollPos(lv.hwnd, SB_VERT, top, TRUE);
      SetScrollPos(lv.hwnd, SB_HORZ, x, TRUE);
    } else {
      SetScrollPos(lv.hwnd, v == LVS_LIST ? SB_HORZ : SB_VERT, top, TRUE);
    }
  }
  if (moved_x) place_header(lv);
  if (lv.tips) SendMessageA(lv.tips, TTM_POP, 0, 0);
  // A report view moved by less than a page keeps the rows still shown and
  // paints only the uncovered ones, unless something waits to be painted.
  RECT pending{};
  if (view_type(lv) == LVS_REPORT && !moved_x && rows != 0 && std::abs(rows) < rows_per_page(lv) && lv.redraw &&
      !GetUpdateRect(lv.hwnd, &pending, FALSE)) {
    RECT area = client_rect(lv);
    area.top = header_height(lv);
    // Going from top 3 to top 5 with 20 pixel rows moves the picture up by 40. The area starts
    // below the header so that rows do not slide over it.
    ScrollWindowEx(lv.hwnd, 0, -rows * item_height(lv), &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    return;
  }
  InvalidateRect(lv.hwnd, nullptr, TRUE);
}

// Scrolls by the least that shows the item. With top 10 and a page of 8, item 20 gives top 13 and
// becomes the last whole row. True means the index was valid, not that anything moved.
bool ensure_visible(listview& lv, int i, bool partial) {
  if (!valid(lv, i)) return false;
  DWORD v = view_type(lv);
  int top = lv.top;
  if (v == LVS_REPORT) {
    int page = std::max(1, rows_per_page(lv));
    if (i < top) top = i;
    else if (i >= top + page) {
      // With partial set, the row just after the last whole one is accepted as it is, provided
      // some pixels remain below the whole rows to show it.
      bool partly = partial && i == top + page &&
                    header_height(lv) + page * item_height(lv) < client_rect(lv).bottom;
      if (!partly) top = i - page + 1;
    }
  } else {
    int line = i / per_line(lv);
    RECT cr = client_rect(lv);
    SIZE c = cell_size(lv);
    int visible = std::max(1, static_cast<int>(v == LVS_LIST ? cr.right / c.cx : cr.bottom / c.cy));
    if (line < top) top = line;
    else if (line >= top + visible) top = line - visible + 1;
  }
  scroll_to(lv, top, lv.scroll_x);
  return true;
}

bool scroll_by(listview& lv, int dx, int dy) {
  DWORD v = view_type(lv);
  if (v == LVS_REPORT) {
    // Pixels are rounded to the nearest row, halves away from zero: at 20 pixels a row, 30 moves
    // two rows, -30 moves two back and 9 moves none.
    int rows = static_cast<int>(std::lround(static_cast<double>(dy) / item_height(lv)));
    scroll_to(lv, lv.top + rows, lv.scroll_x + dx);
  } else if (v == LVS_LIST) {
    int cols = static_cast<int>(std::lround(static_cast<double>(dx) / cell_size(lv).cx));
    scroll_to(lv, lv.top + cols, 0);
  } else {
    int rows = static_cast<int>(std::lround(static_cast<double>(dy) / cell_size(lv).cy));
    scroll_to(lv, lv.top + rows, 0);
  }
  return true;
}

void on_scroll(listview& lv, int bar, WPARAM wp) {
  DWORD v = view_type(lv);
  // True when the bar moves lv.top in lines; otherwise it moves scroll_x in pixels. Position,
  // page, step and limit below must share the same unit.
  bool by_lines = (v == LVS_REPORT && bar == SB_VERT) || (v == LVS_LIST && bar == SB_HORZ) ||
                  ((v == LVS_SMALLICON || v == LVS_ICON) && bar == SB_VERT);
  int pos = by_lines ? lv.top : lv.scroll_x;
  int page = 1, line = 1, last = 0;
  RECT cr = client_rect(lv);
  if (by_lines) {
    SIZE c = cell_size(lv);
    page = v == LVS_REPORT ? std::max(1, rows_per_page(lv))
                           : std::max(1, static_cast<int>(v == LVS_LIST ? cr.right / c.cx : cr.bottom / c.cy));
    last = max_top(lv);
  } else {
    page = std::max(1, static_cast<int>(cr.right));
    line = 16;
    last = max_scroll_x(lv);
  }
  switch (LOWORD(wp)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS | SIF_POS;
      pos = HIWORD(wp);
      // The message carries only 16 bits of the position: row 70000 arrives as 4464. Beyond 65535
      // the full value is taken from the scroll bar instead.
      if (GetScrollInfo(lv.hwnd, bar, &si) && si.nTrackPos > 0xFFFF) pos = si.nTrackPos;
      break;
    }
    default: return;
  }
  if (by_lines) scroll_to(lv, pos, lv.scroll_x);
  else scroll_to(lv, lv.top, pos);
}

void invalidate_item(listview& lv, int i) {
  if (!valid(lv, i)) return;
  const bool report = view_type(lv) == LVS_REPORT;
  if (report) {
    // A row outside the visible ones changes nothing on screen: a list
    // filled item by item then pays nothing for its rows below.
    int first = 0, last = -1;
    visible_rows(lv, &first, &last);
    if (i < first || i > last) return;
  }
  RECT r = item_rect(lv, i, LVIR_BOUNDS);
  if (report) {
    // The columns may end before the client's right edge, so the whole width of the row is
    // repainted.
    r.left = 0;
    r.right = client_rect(lv).right;
  }
  InvalidateRect(lv.hwnd, &r, TRUE);
}

void invalidate_from(listview& lv, int i) {
  // In report view only the rows from i down move; an item added below the
  // visible rows leaves the picture as it is (lists filled item by item
  // would otherwise repaint whole for each item).
  if (view_type(lv) != LVS_REPORT || !valid(lv, i)) {
    InvalidateRect(lv.hwnd, nullptr, TRUE);
    return;
  }
  int first = 0, last = -1;
  visible_rows(lv, &first, &last);
  if (i > last) return;  // below the visible rows
  RECT r = client_rect(lv);
  // An item above the top row has a negative y; the max then starts the repaint at the top of the
  // client area.
  r.top = std::max(r.top, item_rect(lv, i, LVIR_BOUNDS).top);
  if (r.top < r.bottom) InvalidateRect(lv.hwnd, &r, TRUE);
}

// Includes partly shown lines by rounding up: 226 pixels of 20 pixel rows give 12, where
// rows_per_page gives 11. When there is nothing to show, last is below first, so a loop from first
// to last does not run.
void visible_rows(const listview& lv, int* first, int* last) {
  RECT cr = client_rect(lv);
  int n = count(lv);
  DWORD v = view_type(lv);
  if (v == LVS_REPORT) {
    int ih = item_height(lv);
    int rows = (static_cast<int>(cr.bottom) - header_height(lv) + ih - 1) / ih;
    *first = lv.top;
    *last = std::min(n - 1, lv.top + std::max(0, rows) - 1);
    return;
  }
  SIZE c = cell_size(lv);
  int per = per_line(lv);
  int lines = v == LVS_LIST ? (static_cast<int>(cr.right) + c.cx - 1) / c.cx : (static_cast<int>(cr.bottom) + c.cy - 1) / c.cy;
  *first = lv.top * per;
  *last = std::min(n - 1, *first + lines * per - 1);
}

}  // namespace hb::cc::lv
