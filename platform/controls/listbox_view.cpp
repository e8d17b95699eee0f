// The list box's view: which items fit, the first one shown, the scroll bar
// that follows it, and where each item lies.
#include <algorithm>

#include "controls/listbox.h"

namespace hb::ctl::listbox {

// Maps between item indexes and client pixels and keeps the scroll bar in step with the first
// visible item. Heights may differ from item to item, so positions are found by adding them up
// from `top`. Scrolling goes through set_top, which clamps and then calls redraw, and redraw
// updates the bar before it invalidates the window.
int visible_count(const list_state& s) {
  RECT r;
  GetClientRect(s.hwnd, &r);
  int n = 0, y = 0;
  for (int i = s.top; i < count(s) && y + height_of(s, i) <= r.bottom; ++i, ++n) y += height_of(s, i);
  // Only items that fit whole count, but the result is at least 1, so that paging still moves in a
  // very low list.
  return std::max(1, n);
}

void update_scroll(list_state& s) {
  if (!s.vscroll) return;
  // With 20 items and 5 visible the range is 0 to 19 and the page 5, so the bar ends at 15, the
  // same limit as in set_top.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count(s) - 1),
                static_cast<UINT>(visible_count(s)), s.top, 0};
  if (style(s) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(s.hwnd, SB_VERT, &si, TRUE);
}

void redraw(list_state& s) {
  update_scroll(s);
  // LBS_NOREDRAW holds back only the repaint; the scroll bar has been updated by then.
  if (!(style(s) & LBS_NOREDRAW)) InvalidateRect(s.hwnd, nullptr, TRUE);
}

void set_top(list_state& s, int top) {
  int max_top = std::max(0, count(s) - visible_count(s));
  s.top = std::clamp(top, 0, std::max(max_top, 0));
  redraw(s);
}

void ensure_visible(list_state& s, int i) {
  if (!valid(s, i)) return;
  // Scrolls no further than needed: with top 0 and 5 equal items visible, item 7 gives top 3 and
  // becomes the last one shown.
  if (i < s.top) set_top(s, i);
  else if (i >= s.top + visible_count(s)) set_top(s, i - visible_count(s) + 1);
}

bool item_rect(const list_state& s, int i, RECT* out) {
  if (!valid(s, i)) return false;
  RECT r;
  GetClientRect(s.hwnd, &r);
  int y = 0;
  if (i >= s.top) {
    for (int k = s.top; k < i; ++k) y += height_of(s, k);
  } else {
    // Items above the first visible one get negative coordinates.
    for (int k = i; k < s.top; ++k) y -= height_of(s, k);
  }
  *out = RECT{0, y, r.right, y + height_of(s, i)};
  return true;
}

int item_from_point(const list_state& s, POINT p, bool* outside) {
  RECT r;
  GetClientRect(s.hwnd, &r);
  *outside = !PtInRect(&r, p);
  int y = 0;
  for (int i = s.top; i < count(s); ++i) {
    int h = height_of(s, i);
    if (p.y >= y && p.y < y + h) return i;
    y += h;
  }
  *outside = true;
  return count(s) ? std::clamp(p.y < 0 ? s.top : count(s) - 1, 0, count(s) - 1) : 0;
}

void on_vscroll(list_state& s, WPARAM wp) {
  int top = s.top, page = visible_count(s);
  switch (LOWORD(wp)) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = count(s); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = HIWORD(wp); break;
  }
  set_top(s, top);
}

LRESULT set_item_height(list_state& s, int i, int height) {
  if (style(s) & LBS_OWNERDRAWVARIABLE) {
    if (!valid(s, i)) return LB_ERR;
    item_at(s, i).height = height;
  } else {
    s.item_height = height;
  }
  redraw(s);
  return 0;
}

}  // namespace hb::ctl::listbox
