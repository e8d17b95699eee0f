// The tree view's geometry: the visible rows, the parts of a row (lines and
// button column, image, label), hit tests, and scrolling by rows and by
// pixels across. Scroll bars follow a change at the next paint or question.
#include <algorithm>

#include "commctrl/treeview.h"

namespace hb::cc::tv {
namespace {

// With 19 pixels a column has a true middle: line_x lies 10 pixels left of the row's content, and
// line_x - 9 to line_x + 9 covers the column exactly. hit_test relies on this for the button.
constexpr int kIndent = 19;   // one level, and the column of its button and lines
constexpr int kMargin = 3;    // left of the first level
constexpr int kImageGap = 3;  // between an image and its label
constexpr int kTextPad = 2;   // each side of a label's text

// A null list measures 0 by 0, so the sums below need no separate case for a tree without images.
SIZE list_size(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

SIZE image_size(const treeview& tv) { return list_size(tv.images); }
SIZE state_size(const treeview& tv) { return list_size(tv.state_images); }

// Counts in levels, not pixels. TVS_LINESATROOT alone adds nothing: without lines or buttons there
// is nothing to put in the extra column.
int root_offset(const treeview& tv) {
  DWORD s = style(tv);
  return (s & TVS_LINESATROOT) && (s & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
}

// Where the image (or the label, without images) of a level begins,
// before horizontal scrolling.
int level_left(const treeview& tv, int level) { return kMargin + (level + root_offset(tv)) * kIndent; }

// Every row keeps room for a state image while the tree has a state list.
int label_offset(const treeview& tv) {
  // The gap belongs to the normal image only. With 16-pixel lists of both kinds the label starts
  // 16 + 3 + 16 = 35 pixels after level_left.
  SIZE im = image_size(tv);
  return (tv.images ? im.cx + kImageGap : 0) + state_size(tv).cx;
}

int measure(treeview& tv, HDC, node* n) {
  return text_width(tv, n);
}

// max is the last position, inclusive, so callers pass a count less one; an empty tree's -1 is
// raised to 0.
void set_bar(treeview& tv, int bar, int max, int page, int pos) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = std::max(0, max);
  si.nPage = static_cast<UINT>(std::max(0, page));
  si.nPos = pos;
  SetScrollInfo(tv.hwnd, bar, &si, TRUE);
}

// With 30 rows and 10 to a page the top stops at 20. Counting a page as at least one row keeps the
// result a valid index when the window is lower than a row.
int max_top(treeview& tv) {
  return std::max(0, static_cast<int>(visible_rows(tv).size()) - std::max(1, rows_per_page(tv)));
}

// A tree that leaves its horizontal bar to its owner (TVS_NOHSCROLL with
// the owner's WS_HSCROLL) scrolls as far as the owner's range reaches.
bool owner_bar(const treeview& tv) { return (style(tv) & (TVS_NOHSCROLL | WS_HSCROLL)) == (TVS_NOHSCROLL | WS_HSCROLL); }

int max_scroll_x(treeview& tv) {
  if (owner_bar(tv)) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(tv.hwnd, SB_HORZ, &si)) return 0;
    // A range of 0 to 299 with a page of 100 leaves 200 as the furthest position.
    return std::max(0, si.nMax - si.nMin + 1 - static_cast<int>(si.nPage));
  }
  if (style(tv) & TVS_NOHSCROLL) return 0;
  return std::max(0, tv.content_width - static_cast<int>(client_rect(tv).right));
}

// Reads tv.rows as it stands, so visible_rows must run first. Each sum equals the right edge
// parts_of gives the unscrolled label: level 1 with a root column, no images and 50 pixels of text
// give 3 + 38 + 50 + 4 = 95.
void measure_content(treeview& tv) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, tv.font ? tv.font : cc::default_font());
  int widest = 0, label = label_offset(tv);
  for (node* n : tv.rows) widest = std::max(widest, level_left(tv, n->level) + label + measure(tv, dc, n) + 2 * kTextPad);
  SelectObject(dc, old);
  DeleteDC(dc);
  tv.content_width = widest;
}

}  // namespace

RECT client_rect(const treeview& tv) {
  RECT r{};
  GetClientRect(tv.hwnd, &r);
  return r;
}

int indent() { return kIndent; }

// Measured once and kept until line_height is reset to 0 or less. A text height of 13 gives 17,
// which becomes 18 unless TVS_NONEVENHEIGHT allows odd heights.
int item_height(treeview& tv) {
  if (tv.line_height <= 0) {
    int h = std::max(cc::text_height(tv.font ? tv.font : cc::default_font()) + 4,
                     static_cast<int>(std::max(image_size(tv).cy, state_size(tv).cy)) + 2);
    if (!(style(tv) & TVS_NONEVENHEIGHT)) h += h & 1;
    tv.line_height = h;
  }
  return tv.line_height;
}

const std::vector<node*>& visible_rows(treeview& tv) {
  if (!tv.rows_stale) return tv.rows;
  // Items that lost their row must not keep an old index, since -1 is how top_row and
  // invalidate_item know them. This writes to every node of the old list, so those nodes must
  // still exist here.
  for (node* n : tv.rows) n->row = -1;
  tv.rows.clear();
  for (node* n = tv.first_root; n; n = row_after(n)) {
    n->row = static_cast<int>(tv.rows.size());
    tv.rows.push_back(n);
  }
  tv.rows_stale = false;
  return tv.rows;
}

// The top is held as a node, not an index, so rows inserted above it leave the same item first. If
// that item has lost its row, the view falls back to row 0.
int top_row(treeview& tv) {
  const auto& rows = visible_rows(tv);
  if (!tv.top || tv.top->row < 0 || rows.empty()) return 0;
  return tv.top->row;
}

// A partly shown last row does not count: 100 pixels at 18 a row make 5. The result can be 0, so
// callers that page or divide the range raise it to 1.
int rows_per_page(treeview& tv) { return std::max(0, static_cast<int>(client_rect(tv).bottom) / item_height(tv)); }

row_parts parts_of(treeview& tv, node* n) {
  row_parts p;
  int ih = item_height(tv);
  // Needs a current n->row. Rows above the top one get a negative y, which callers may use as it
  // is.
  int y = (n->row - top_row(tv)) * ih;
  RECT cr = client_rect(tv);
  p.row = RECT{0, y, std::max(cr.right, static_cast<LONG>(tv.content_width - tv.scroll_x)), y + ih};
  int left = level_left(tv, n->level) - tv.scroll_x;
  // For a root item with a root column, unscrolled, left is 22 and line_x is 12, the middle of
  // pixels 3 to 21.
  p.line_x = left - kIndent / 2 - 1;
  SIZE st = state_size(tv);
  if (tv.state_images) p.state = RECT{left, y + (ih - st.cy) / 2, left + st.cx, y + (ih - st.cy) / 2 + st.cy};
  int image_left = left + st.cx;
  SIZE im = image_size(tv);
  if (tv.images)
    p.image = RECT{image_left, y + (ih - im.cy) / 2, image_left + im.cx, y + (ih - im.cy) / 2 + im.cy};
  int text_left = left + label_offset(tv);
  int w = n->text_width >= 0 ? n->text_width : text_width(tv, n);
  p.text = RECT{text_left, y, text_left + w + 2 * kTextPad, y + ih};
  return p;
}

// A negative n->text_width means not measured yet; whatever changes the text, font or bold state
// has to set it back for a new width to be taken.
int text_width(treeview& tv, node* n) {
  if (n->text_width >= 0) return n->text_width;
  HFONT font = tv.font ? tv.font : cc::default_font();
  if (!(n->state & TVIS_BOLD)) return n->text_width = cc::text_width(font, n->text);
  // The bold font exists for this one measurement and is deleted here; the kept width saves making
  // it again for each paint.
  HFONT bold = cc::bold_variant(font);
  n->text_width = cc::text_width(bold, n->text);
  DeleteObject(bold);
  return n->text_width;
}

bool item_rect(treeview& tv, node* n, bool text_only, RECT* out) {
  if (!n || !out || !is_visible(n)) return false;
  layout_if_pending(tv);
  row_parts p = parts_of(tv, n);
  if (text_only) {
    *out = p.text;
  } else {
    *out = p.row;
    // The row from parts_of can run on to the end of the content, past the window, so its right
    // edge is set to the client's.
    out->right = client_rect(tv).right;
  }
  return true;
}

node* hit_test(treeview& tv, TVHITTESTINFO* info) {
  if (!info) return nullptr;
  layout_if_pending(tv);
  RECT cr = client_rect(tv);
  POINT pt = info->pt;
  // Cleared before the early returns, so a miss leaves no item in the caller's structure.
  info->hItem = nullptr;
  // The two axes combine: a point at (-5, -5) reports TVHT_TOLEFT and TVHT_ABOVE together.
  UINT outside = 0;
  if (pt.x < 0) outside |= TVHT_TOLEFT;
  else if (pt.x >= cr.right) outside |= TVHT_TORIGHT;
  if (pt.y < 0) outside |= TVHT_ABOVE;
  else if (pt.y >= cr.bottom) outside |= TVHT_BELOW;
  if (outside) {
    info->flags = outside;
    return nullptr;
  }
  const auto& rows = visible_rows(tv);
  // pt.y is not negative by now. With top row 7 and rows of 18 pixels, y = 40 falls on row 7 + 2 =
  // 9.
  size_t row = static_cast<size_t>(top_row(tv) + pt.y / item_height(tv));
  if (row >= rows.size()) {
    info->flags = TVHT_NOWHERE;
    return nullptr;
  }
  node* n = rows[row];
  row_parts p = parts_of(tv, n);
  bool has_button = (style(tv) & TVS_HASBUTTONS) && has_children(n) && (n->level > 0 || root_offset(tv));
  // The tests run from right to left and mostly compare left edges only, so their order matters.
  // The gap between image and label therefore counts as the image.
  if (pt.x >= p.text.right) info->flags = TVHT_ONITEMRIGHT;
  else if (pt.x >= p.text.left) info->flags = TVHT_ONITEMLABEL;
  else if (tv.images && pt.x >= p.image.left) info->flags = TVHT_ONITEMICON;
  else if (tv.state_images && pt.x >= p.state.left) info->flags = TVHT_ONITEMSTATEICON;
  else if (has_button && pt.x >= p.line_x - kIndent / 2 && pt.x <= p.line_x + kIndent / 2) info->flags = TVHT_ONITEMBUTTON;
  else info->flags = TVHT_ONITEMINDENT;
  info->hItem = handle(n);
  return n;
}

int state_image_of(const treeview& tv, const node* n) {
  // The index sits in bits 12 to 15: a state of 0x2000 is index 2 and draws image 1.
  int index = static_cast<int>((n->state & TVIS_STATEIMAGEMASK) >> 12);
  if (!tv.state_images || index == 0) return -1;
  // An index past the list is kept on the item but shows nothing.
  if (index > ImageList_GetImageCount(tv.state_images)) return -1;
  return index - 1;
}

// Two flags, because visible_rows can clear rows_stale on its own while the scroll bars still wait
// for layout. Both are set even with redraw off.
void changed(treeview& tv) {
  tv.rows_stale = true;
  tv.layout_pending = true;
  if (tv.redraw) InvalidateRect(tv.hwnd, nullptr, TRUE);
}

void layout_if_pending(treeview& tv) {
  if (tv.layout_pending || tv.rows_stale) layout(tv);
}

void layout(treeview& tv) {
  // Scroll bars change the client area, which lays out again.
  if (tv.in_layout || !tv.hwnd) return;
  tv.in_layout = true;
  // A bar that appears or goes changes the client area, and with it the page and the limits of the
  // other bar. The passes repeat until the size holds, three at most so that it ends.
  for (int pass = 0; pass < 3; ++pass) {
    RECT before = client_rect(tv);
    const auto& rows = visible_rows(tv);
    int top = std::clamp(top_row(tv), 0, max_top(tv));
    tv.top = rows.empty() ? nullptr : rows[static_cast<size_t>(top)];
    // Must come before the clamp below, as max_scroll_x reads content_width.
    measure_content(tv);
    tv.scroll_x = std::clamp(tv.scroll_x, 0, max_scroll_x(tv));
    if (!(style(tv) & TVS_NOSCROLL)) {
      set_bar(tv, SB_VERT, static_cast<int>(rows.size()) - 1, rows_per_page(tv), top);
      // Content of 300 in a client 200 wide gives a last position of 299 and a page of 200, so the
      // thumb stops at 100, the same limit max_scroll_x gives.
      if (!(style(tv) & TVS_NOHSCROLL)) set_bar(tv, SB_HORZ, tv.content_width - 1, client_rect(tv).right, tv.scroll_x);
    }
    RECT after = client_rect(tv);
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
  tv.layout_pending = false;
  tv.in_layout = false;
}

void scroll_to(treeview& tv, int row, int x) {
  layout_if_pending(tv);
  const auto& rows = visible_rows(tv);
  row = std::clamp(row, 0, max_top(tv));
  x = std::clamp(x, 0, max_scroll_x(tv));
  // Leaving here when nothing moves also keeps an open label editor alive.
  if (row == top_row(tv) && x == tv.scroll_x) return;
  if (tv.edit) end_label_edit(tv, false);  // the label moves away from its editor
  tv.top = rows.empty() ? nullptr : rows[static_cast<size_t>(row)];
  tv.scroll_x = x;
  if (!(style(tv) & TVS_NOSCROLL)) {
    SetScrollPos(tv.hwnd, SB_VERT, row, TRUE);
    if (!(style(tv) & TVS_NOHSCROLL) || owner_bar(tv)) SetScrollPos(tv.hwnd, SB_HORZ, x, TRUE);
  }
  if (tv.redraw) InvalidateRect(tv.hwnd, nullptr, TRUE);
}

bool ensure_visible(treeview& tv, node* n) {
  if (!n) return false;
  std::vector<node*> closed;
  for (node* p = n->parent; p; p = p->parent)
    if (!is_expanded(p)) closed.push_back(p);
  // closed was filled from the parent outwards, so walking it backwards opens the outermost
  // ancestor first.
  for (auto it = closed.rbegin(); it != closed.rend(); ++it) expand(tv, *it, TVE_EXPAND, true);
  if (!is_visible(n)) return false;  // a notification closed it again
  layout_if_pending(tv);
  visible_rows(tv);
  int top = top_row(tv), page = std::max(1, rows_per_page(tv));
  int target = top;
  if (n->row < top) target = n->row;
  else if (n->row >= top + page) target = n->row - page + 1;
  scroll_to(tv, target, tv.scroll_x);
  // True only for a pure scroll; when ancestors had to be opened the answer is false even if the
  // view moved.
  return target != top && closed.empty();
}

// Positions may run past either end here, since scroll_to clamps them.
void on_scroll(treeview& tv, int bar, WPARAM wp) {
  layout_if_pending(tv);
  bool vertical = bar == SB_VERT;
  int pos = vertical ? top_row(tv) : tv.scroll_x;
  int page = vertical ? std::max(1, rows_per_page(tv)) : std::max(1, static_cast<int>(client_rect(tv).right));
  int line = vertical ? 1 : 8;
  int last = vertical ? max_top(tv) : max_scroll_x(tv);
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
      si.fMask = SIF_TRACKPOS;
      // The message carries only 16 bits: position 70000 would arrive as 4464.
      pos = HIWORD(wp);
      // Positions past 16 bits travel in the bar's track position.
      if (GetScrollInfo(tv.hwnd, bar, &si) && si.nTrackPos > 0xFFFF) pos = si.nTrackPos;
      break;
    }
    default: return;
  }
  if (vertical) scroll_to(tv, pos, tv.scroll_x);
  else scroll_to(tv, top_row(tv), pos);
}

void invalidate_item(treeview& tv, node* n) {
  // Stale rows mean the whole window waits to be painted already.
  if (!n || tv.rows_stale || n->row < 0 || !tv.redraw) return;
  int ih = item_height(tv);
  int y = (n->row - top_row(tv)) * ih;
  RECT cr = client_rect(tv);
  // A row wholly above or below the client needs no repaint.
  if (y + ih <= 0 || y >= cr.bottom) return;
  RECT r{0, y, cr.right, y + ih};
  InvalidateRect(tv.hwnd, &r, TRUE);
}

}  // namespace hb::cc::tv
