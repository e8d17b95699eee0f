// Painting of the list view in the classic look, with the custom-draw cycle:
// the parent is asked before the control, each item and each sub-item (when
// it asked for them), may change the colours and font or draw a part itself,
// and hears again after each part it asked to see drawn.
#include <algorithm>

#include "commctrl/listview.h"

namespace hb::lv {
namespace {

// The edges are half-open, as GDI treats them: rectangles that only touch, such as one ending at x
// 10 and another starting at x 10, do not intersect.
bool intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Lives for one call of paint. The focus is read once, so all rows of a paint agree on it, and
// control_answer keeps the reply to CDDS_PREPAINT, which decides whether paint_row asks about
// items at all.
struct draw_context {
  listview& lv;
  HDC hdc;
  RECT update;
  HFONT font;
  bool has_focus;
  LRESULT control_answer = 0;
};

// The pointers are in and out: the parent sees the current value and what it leaves in the
// structure is copied back. A null pointer sends the control's own colour, or state 0, and drops
// any change.
LRESULT custom_draw(draw_context& dc, DWORD stage, const RECT& rc, int i, int sub, UINT* item_state, LPARAM param,
                    COLORREF* text, COLORREF* text_bk) {
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc.hdc;
  cd.nmcd.rc = rc;
  cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
  cd.nmcd.uItemState = item_state ? *item_state : 0;
  cd.nmcd.lItemlParam = param;
  cd.clrText = text ? *text : dc.lv.text_color;
  cd.clrTextBk = text_bk ? *text_bk : dc.lv.text_bk_color;
  cd.iSubItem = sub;
  LRESULT r = cc::notify(dc.lv.hwnd, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  if (item_state) *item_state = cd.nmcd.uItemState;
  if (text) *text = cd.clrText;
  if (text_bk) *text_bk = cd.clrTextBk;
  return r;
}

// CLR_NONE passes through unchanged and is no real colour, so code that fills a background tests
// for it first.
COLORREF resolve(COLORREF c, int sys) { return c == CLR_DEFAULT ? GetSysColor(sys) : c; }

// Column 0 is left-aligned whatever its format says; the same range test keeps the index into
// columns valid.
UINT align_of(const listview& lv, int column) {
  if (column <= 0 || column >= column_count(lv)) return DT_LEFT;
  switch (lv.columns[static_cast<size_t>(column)].fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
  }
  return DT_LEFT;
}

// The image keeps its own size, starts at the left edge and is centred vertically: 16 pixels in a
// 20-pixel area start 2 below the top. A negative index means no image.
void draw_image(HIMAGELIST list, int index, HDC hdc, const RECT& area, bool selected) {
  if (!list || index < 0) return;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  int y = area.top + (area.bottom - area.top - cy) / 2;
  ImageList_Draw(list, index, hdc, area.left, y, ILD_TRANSPARENT | (selected ? ILD_SELECTED : 0));
}

void draw_text(HDC hdc, const std::string& text, RECT r, UINT align, COLORREF color, bool icon_view = false) {
  if (r.right <= r.left || text.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, color);
  // DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
  UINT f = DT_NOPREFIX | DT_END_ELLIPSIS | align;
  // DT_LEFT is zero, so adding DT_CENTER for the icon view really centres the text. DT_VCENTER
  // works only together with DT_SINGLELINE.
  f |= icon_view ? (DT_WORDBREAK | DT_CENTER) : (DT_SINGLELINE | DT_VCENTER);
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, f);
}

// The colours a highlighted part is drawn in.
void highlight_colors(const draw_context& dc, COLORREF* text, COLORREF* bk) {
  // The unfocused colours show only under LVS_SHOWSELALWAYS, because paint_row highlights nothing
  // without the focus otherwise.
  if (dc.has_focus) {
    *text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    *bk = GetSysColor(COLOR_HIGHLIGHT);
  } else {
    *text = GetSysColor(COLOR_BTNTEXT);
    *bk = GetSysColor(COLOR_BTNFACE);
  }
}

// One cell of a report row (or the item of another view) with default drawing.
void draw_cell(draw_context& dc, int i, int sub, const RECT& cell_rect, const cell& c, bool highlighted,
               COLORREF text, COLORREF text_bk) {
  listview& lv = dc.lv;
  bool report = view_type(lv) == LVS_REPORT;
  bool full_row = report && (lv.ex_style & LVS_EX_FULLROWSELECT);
  COLORREF hl_text = 0, hl_bk = 0;
  highlight_colors(dc, &hl_text, &hl_bk);
  // The row was filled with the background already; only another colour is drawn again.
  if (text_bk != CLR_NONE && resolve(text_bk, COLOR_WINDOW) != resolve(lv.bk_color, COLOR_WINDOW))
    cc::fill(dc.hdc, cell_rect, resolve(text_bk, COLOR_WINDOW));
  // Column 0 takes its places from item_rect, since state image, icon and label share it; the
  // other columns work from the cell rectangle alone.
  if (sub == 0) {
    RECT st = item_rect(lv, i, LVIR_ICON);
    RECT label = item_rect(lv, i, LVIR_LABEL);
    if (report) {
      // A narrow column cuts label and icon off at its edge: a label ending at 150 in a cell
      // ending at 100 is drawn to 100, not into the next column.
      label.right = std::min(label.right, cell_rect.right);
      st.right = std::min(st.right, cell_rect.right);
    }
    // Without full-row select the fill covers the label only, and the icon shows the selection
    // through ILD_SELECTED instead.
    if (highlighted) cc::fill(dc.hdc, full_row ? cell_rect : label, hl_bk);
    // The state image sits left of the icon.
    if (lv.images[LVSIL_STATE] && view_type(lv) != LVS_ICON) {
      // The state index counts from one and 0 means no image: state 0x2000 gives index 2, which
      // draws image 1 of the list.
      UINT index = STATEIMAGEMASKTOINDEX(c.state);
      RECT sr = state_rect(lv, i);
      if (index > 0 && sr.right <= cell_rect.right)
        draw_image(lv.images[LVSIL_STATE], static_cast<int>(index) - 1, dc.hdc, sr, false);
    }
    HIMAGELIST icons = view_type(lv) == LVS_ICON ? lv.images[LVSIL_NORMAL] : lv.images[LVSIL_SMALL];
    // After the cut above, a column ending left of the icon leaves a width of zero or less, and
    // the icon is left out.
    if (st.right - st.left > 0 && st.right <= cell_rect.right + 1)
      draw_image(icons, c.image, dc.hdc, st, highlighted && !full_row);
    RECT tr = label;
    if (view_type(lv) != LVS_ICON) tr.left += 2, tr.right -= 2;
    draw_text(dc.hdc, c.text, tr, DT_LEFT, highlighted ? hl_text : resolve(text, COLOR_WINDOWTEXT),
              view_type(lv) == LVS_ICON);
    return;
  }
  // paint_row passes highlighted for these columns only with full-row select, so the whole cell is
  // filled.
  if (highlighted) cc::fill(dc.hdc, cell_rect, hl_bk);
  RECT tr = cell_rect;
  if ((lv.ex_style & LVS_EX_SUBITEMIMAGES) && lv.images[LVSIL_SMALL] && c.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy);
    // With a cell starting at 100 and 16-pixel images, the image spans 102 to 118 and the text
    // starts at 124 after the margin below. An image that does not fit is left out, but the text
    // still moves.
    RECT ir{tr.left + 2, tr.top, tr.left + 2 + cx, tr.bottom};
    if (ir.right <= tr.right) draw_image(lv.images[LVSIL_SMALL], c.image, dc.hdc, ir, false);
    tr.left += cx + 2;
  }
  // A cell of 12 pixels or less has no room left after both margins, and draw_text then returns at
  // once.
  tr.left += 6;
  tr.right -= 6;
  draw_text(dc.hdc, c.text, tr, align_of(lv, sub), highlighted ? hl_text : resolve(text, COLOR_WINDOWTEXT));
}

// order gives the columns from left to right as shown, while lefts is indexed by column number, so
// the two must not be mixed up.
void paint_row(draw_context& dc, int i, const std::vector<int>& order, const std::vector<int>& lefts) {
  listview& lv = dc.lv;
  bool report = view_type(lv) == LVS_REPORT;
  RECT bounds = item_rect(lv, i, LVIR_BOUNDS);
  bool selected = lv.selected.contains(i);
  bool focused = lv.focused == i;
  bool show_selection = dc.has_focus || (style(lv) & LVS_SHOWSELALWAYS);
  // Owner-data views keep no items here, so the parent gets 0 as the parameter.
  LPARAM param = (!owner_data(lv) && valid(lv, i)) ? lv.items[static_cast<size_t>(i)].param : 0;
  UINT state = (selected ? CDIS_SELECTED : 0) | (focused && dc.has_focus ? CDIS_FOCUS : 0) | (lv.hot == i ? CDIS_HOT : 0);
  COLORREF text = lv.text_color, text_bk = lv.text_bk_color;
  // The fill spans the whole update width, also right of the last column, and comes before the
  // parent is asked, so anything the parent draws lands on top of it.
  if (report && lv.bk_color != CLR_NONE) {
    RECT row{dc.update.left, bounds.top, dc.update.right, bounds.bottom};
    cc::fill(dc.hdc, row, resolve(lv.bk_color, COLOR_WINDOW));
  }
  LRESULT item_answer = 0;
  if (dc.control_answer & CDRF_NOTIFYITEMDRAW) {
    // Colours and state as the parent leaves them become the starting values for every column of
    // the row.
    item_answer = custom_draw(dc, CDDS_ITEMPREPAINT, bounds, i, 0, &state, param, &text, &text_bk);
    if (item_answer & CDRF_SKIPDEFAULT) return;
  }
  if (!report) {
    cell c = get_cell(lv, i, 0, true);
    // The parent can take the highlight away by clearing CDIS_SELECTED, but setting it on an
    // unselected item has no effect.
    bool hl = selected && show_selection && (state & CDIS_SELECTED);
    draw_cell(dc, i, 0, item_rect(lv, i, LVIR_LABEL), c, hl, text, text_bk);
  } else {
    for (int col : order) {
      int left = -lv.scroll_x + lefts[static_cast<size_t>(col)];
      RECT r{left, bounds.top, left + column_width(lv, col), bounds.bottom};
      // Columns outside the update are skipped before the parent is asked or the cell is fetched.
      if (r.right <= r.left || r.right <= dc.update.left || r.left >= dc.update.right) continue;
      // Fresh copies for each column keep a change made for one sub-item from reaching the next.
      UINT sub_state = state;
      COLORREF sub_text = text, sub_bk = text_bk;
      LRESULT sub_answer = 0;
      if (item_answer & CDRF_NOTIFYSUBITEMDRAW) {
        sub_answer = custom_draw(dc, CDDS_SUBITEM | CDDS_ITEMPREPAINT, r, i, col, &sub_state, param, &sub_text, &sub_bk);
        if (sub_answer & CDRF_SKIPDEFAULT) continue;
      }
      bool want_image = col == 0 ? lv.images[LVSIL_SMALL] != nullptr
                                 : ((lv.ex_style & LVS_EX_SUBITEMIMAGES) && lv.images[LVSIL_SMALL]);
      cell c = get_cell(lv, i, col, want_image);
      bool hl = selected && show_selection && (sub_state & CDIS_SELECTED) &&
                (col == 0 || (lv.ex_style & LVS_EX_FULLROWSELECT));
      draw_cell(dc, i, col, r, c, hl, sub_text, sub_bk);
      if (sub_answer & CDRF_NOTIFYPOSTPAINT) {
        UINT post_state = sub_state;
        custom_draw(dc, CDDS_SUBITEM | CDDS_ITEMPOSTPAINT, r, i, col, &post_state, param, &sub_text, &sub_bk);
      }
    }
  }
  // The focus rectangle is drawn by XOR, so it must follow the cells; a second call on the same
  // pixels would remove it.
  if (focused && dc.has_focus) {
    RECT fr = report && (lv.ex_style & LVS_EX_FULLROWSELECT) ? bounds : item_rect(lv, i, LVIR_LABEL);
    if (fr.right > fr.left) DrawFocusRect(dc.hdc, &fr);
  }
  if (item_answer & CDRF_NOTIFYPOSTPAINT) custom_draw(dc, CDDS_ITEMPOSTPAINT, bounds, i, 0, &state, param, &text, &text_bk);
  // The parent may have selected its own font into the DC; the control's font goes back in for the
  // next row.
  if (item_answer & CDRF_NEWFONT) SelectObject(dc.hdc, dc.font);
}

void grid_lines(draw_context& dc, const std::vector<int>& order, const std::vector<int>& lefts) {
  listview& lv = dc.lv;
  RECT cr = client_rect(lv);
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  int hh = header_height(lv), ih = item_height(lv);
  // Each line takes the last pixel row of an item: a header of 20 and items of 18 give 37, 55 and
  // so on, past the last item to the bottom. The item height must be above zero for the loop to
  // end.
  for (int y = hh + ih - 1; y < cr.bottom; y += ih) cc::line(dc.hdc, cr.left, y, cr.right, y, c);
  for (int col : order) {
    int x = -lv.scroll_x + lefts[static_cast<size_t>(col)] + column_width(lv, col) - 1;
    if (x >= cr.left && x < cr.right) cc::line(dc.hdc, x, hh, x, cr.bottom, c);
  }
}

void send_cache_hint(listview& lv, int first, int last) {
  if (!owner_data(lv) || first > last) return;
  // A range inside the last one hinted stays silent: after 10 to 30, a paint of 12 to 20 sends
  // nothing, while 25 to 35 sends a new hint.
  if (first >= lv.hint_from && last <= lv.hint_to) return;
  NMLVCACHEHINT hint{};
  hint.iFrom = first;
  hint.iTo = last;
  // Stored before the parent is told, so a paint started from its handler finds the range already
  // covered.
  lv.hint_from = first;
  lv.hint_to = last;
  cc::notify(lv.hwnd, &hint.hdr, LVN_ODCACHEHINT);
}

}  // namespace

// paint does not fill the background of the icon, small icon and list views; that is done here.
// With CLR_NONE whatever lies beneath stays visible.
void erase(listview& lv, HDC hdc) {
  // The report view fills its rows and the rest while painting, each pixel once.
  if (lv.bk_color == CLR_NONE || view_type(lv) == LVS_REPORT) return;
  RECT cr = client_rect(lv);
  cc::fill(hdc, cr, resolve(lv.bk_color, COLOR_WINDOW));
}

void paint(listview& lv, HDC hdc, const RECT& update) {
  HFONT font = lv.font ? lv.font : cc::default_font();
  // The DC belongs to the caller, so its old font is put back at the end.
  HGDIOBJ old_font = SelectObject(hdc, font);
  draw_context dc{lv, hdc, update, font, GetFocus() == lv.hwnd};
  RECT cr = client_rect(lv);
  dc.control_answer = custom_draw(dc, CDDS_PREPAINT, cr, 0, 0, nullptr, 0, nullptr, nullptr);
  if (!(dc.control_answer & CDRF_SKIPDEFAULT)) {
    // first above last means no rows, and the loop below then does nothing.
    int first = 0, last = -1;
    visible_rows(lv, &first, &last);
    bool report = view_type(lv) == LVS_REPORT;
    if (report) {
      // Only the rows the update region crosses.
      int hh = header_height(lv), ih = item_height(lv);
      // With a header of 20, items of 18 and top 5, an update from 38 to 74 gives rows 6 to 7. The
      // bottom edge is exclusive, hence the -1, and the max keeps an update inside the header from
      // going negative.
      int from = lv.top + std::max(0, static_cast<int>(update.top) - hh) / ih;
      int to = lv.top + std::max(0, static_cast<int>(update.bottom) - 1 - hh) / ih;
      first = std::max(first, from);
      last = std::min(last, to);
    }
    // The hint goes out before any cell is fetched, so an owner-data parent can load the rows
    // first.
    send_cache_hint(lv, first, last);
    if (report && lv.bk_color != CLR_NONE) {
      // What no row covers: below the last row.
      int bottom = first <= last ? static_cast<int>(item_rect(lv, last, LVIR_BOUNDS).bottom) : header_height(lv);
      // Starting no higher than the update keeps the fill inside it, also when the update lies
      // wholly below the last row and no row is painted.
      RECT rest{update.left, std::max(bottom, static_cast<int>(update.top)), update.right, update.bottom};
      if (rest.bottom > rest.top) cc::fill(hdc, rest, resolve(lv.bk_color, COLOR_WINDOW));
    }
    auto order = column_order(lv);
    auto lefts = column_lefts(lv);
    for (int i = first; i <= last; ++i) {
      // In the other views a range of item numbers may hold items outside the update, so each is
      // tested.
      if (!report && !intersects(item_rect(lv, i, LVIR_BOUNDS), update)) continue;
      paint_row(dc, i, order, lefts);
    }
    // The lines come after the rows, whose fills would cover them.
    if (report && (lv.ex_style & LVS_EX_GRIDLINES)) grid_lines(dc, order, lefts);
  }
  // Sent whenever the parent asked for it, even if it skipped the default drawing.
  if (dc.control_answer & CDRF_NOTIFYPOSTPAINT) custom_draw(dc, CDDS_POSTPAINT, cr, 0, 0, nullptr, 0, nullptr, nullptr);
  SelectObject(hdc, old_font);
}

}  // namespace hb::lv
