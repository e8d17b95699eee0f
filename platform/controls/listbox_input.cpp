// The list box's input: clicks that select by the list's kind of selection
// (with shift and control for extended lists), the movement keys, and
// typing the first letter of an item.
#include <algorithm>

#include "controls/listbox.h"

namespace hb::ctl::listbox {
namespace {

// Turns clicks, movement keys and typed characters into a new selection or caret and reports it
// with LBN_SELCHANGE or LBN_DBLCLK. Multiple and extended lists keep a flag in each item, while a
// single list keeps the one index `cur`, and click_item branches on that. Single lists change
// through select_single with `by_user` false, so that the notice is sent here once. The state is
// changed before the notice goes out, so a handler that queries the list sees the new selection.
void click_extended(list_state& s, int i, WPARAM keys) {
  if (keys & MK_SHIFT) {
    if (!(keys & MK_CONTROL))
      for (auto& it : s.items) it.selected = false;
    // The anchor stays put: with anchor 2, a shift-click on 5 and then on 3 leaves only 2 and 3
    // selected.
    select_range(s, s.anchor, i, true);
  } else if (keys & MK_CONTROL) {
    item_at(s, i).selected = !item_at(s, i).selected;
    s.anchor = i;
  } else {
    for (auto& it : s.items) it.selected = false;
    item_at(s, i).selected = true;
    s.anchor = i;
  }
  s.caret = i;
  redraw(s);
  lb_notify(s, LBN_SELCHANGE);
}

}  // namespace

void click_item(list_state& s, int i, WPARAM keys) {
  DWORD st = style(s);
  if (!valid(s, i) || (st & LBS_NOSEL)) return;
  if (st & LBS_MULTIPLESEL) {
    item_at(s, i).selected = !item_at(s, i).selected;
    s.caret = i;
    redraw(s);
    lb_notify(s, LBN_SELCHANGE);
    return;
  }
  if (st & LBS_EXTENDEDSEL) {
    click_extended(s, i, keys);
    return;
  }
  bool changed = s.cur != i;
  select_single(s, i, false);
  // A drop-down list reports a click on the current item too, so that the combo box hears of each
  // pick.
  if (changed || s.notify_to) lb_notify(s, LBN_SELCHANGE);
}

void on_button_down(list_state& s, WPARAM keys, POINT p) {
  if (GetFocus() != s.hwnd && !s.notify_to) SetFocus(s.hwnd);
  bool outside;
  int i = item_from_point(s, p, &outside);
  if (!outside) click_item(s, i, keys);
}

void on_double_click(list_state& s, POINT p) {
  bool outside;
  item_from_point(s, p, &outside);
  if (!outside) lb_notify(s, LBN_DBLCLK);
}

void on_key_down(list_state& s, WPARAM vk) {
  if (!count(s)) return;
  int from = multi(style(s)) ? s.caret : std::max(s.cur, 0);
  int to = from;
  int page = visible_count(s);
  switch (vk) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = s.cur < 0 && !multi(style(s)) ? 0 : from + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count(s) - 1; break;
    // Paging keeps one item in common: from 10 with 5 visible, Page Up goes to 6 and Page Down to
    // 14.
    case VK_PRIOR: to = from - page + 1; break;
    case VK_NEXT: to = from + page - 1; break;
    case VK_SPACE:
      if (style(s) & LBS_MULTIPLESEL) click_item(s, s.caret, 0);
      return;
    default: return;
  }
  to = std::clamp(to, 0, count(s) - 1);
  if (style(s) & LBS_MULTIPLESEL) {
    s.caret = to;
    ensure_visible(s, to);
    redraw(s);
    return;
  }
  bool shift = key_held(VK_SHIFT);
  if (style(s) & LBS_EXTENDEDSEL) {
    click_item(s, to, shift ? MK_SHIFT : 0);
    ensure_visible(s, to);
    return;
  }
  if (to != s.cur) {
    select_single(s, to, false);
    lb_notify(s, LBN_SELCHANGE);
  }
}

// A letter moves to the next item starting with it.
void on_char(list_state& s, WPARAM ch) {
  DWORD st = style(s);
  if (!has_strings(st) || ch < 0x20) return;
  char prefix[2] = {static_cast<char>(ch), 0};
  // Starting behind the current item makes a repeated letter step through the items that begin
  // with it.
  int i = find(s, st, multi(st) ? s.caret : s.cur, prefix, false);
  if (i == LB_ERR) return;
  if (multi(st)) {
    click_item(s, i, 0);
  } else if (i != s.cur) {
    select_single(s, i, false);
    lb_notify(s, LBN_SELCHANGE);
  }
}

}  // namespace hb::ctl::listbox
