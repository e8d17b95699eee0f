// Mouse and keyboard of the tree view: clicks that select, buttons and
// double clicks that open and close, a slow second click that edits, the
// right click with its context menu, check boxes flipped by a click or the
// space key, the navigation keys with + and - of the keypad, the wheel and
// the arrows and thumbs of its scroll bars.
#include <algorithm>

#include "commctrl/treeview.h"
#include "controls/control_messages.h"

namespace hb::cc::tv {
namespace {

constexpr UINT_PTR kEditTimer = 42;

bool full_row(const treeview& tv) { return (style(tv) & TVS_FULLROWSELECT) && !(style(tv) & TVS_HASLINES); }

bool on_item(const treeview& tv, UINT flags) {
  if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) return true;
  return full_row(tv) && (flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT));
}

// Where a key moves the caret: the row it lands on, or null to stay.
node* target_of(treeview& tv, WPARAM key) {
  const auto& rows = visible_rows(tv);
  if (rows.empty()) return nullptr;
  node* cur = tv.caret && tv.caret->row >= 0 ? tv.caret : nullptr;
  if (!cur) return key == VK_END ? rows.back() : rows.front();
  int page = std::max(1, rows_per_page(tv) - 1);
  int last = static_cast<int>(rows.size()) - 1;
  switch (key) {
    case VK_UP: return row_before(cur);
    case VK_DOWN: return row_after(cur);
    case VK_HOME: return rows.front();
    case VK_END: return rows.back();
    case VK_PRIOR: return rows[static_cast<size_t>(std::max(0, cur->row - page))];
    case VK_NEXT: return rows[static_cast<size_t>(std::min(last, cur->row + page))];
  }
  return nullptr;
}

}  // namespace

void cancel_slow_click(treeview& tv) {
  if (tv.click_item) KillTimer(tv.hwnd, kEditTimer);
  tv.click_item = nullptr;
}

void on_button_down(treeview& tv, UINT msg, WPARAM, LPARAM lp) {
  if (tv.edit) end_label_edit(tv, false);
  bool had_focus = GetFocus() == tv.hwnd;
  if (!had_focus) SetFocus(tv.hwnd);
  TVHITTESTINFO hi{};
  hi.pt = ctl::lparam_point(lp);
  node* n = hit_test(tv, &hi);
  if (msg == WM_RBUTTONDOWN) {
    tv.right_down = true;
    tv.right_item = n;
    tv.right_point = hi.pt;
    return;
  }
  cancel_slow_click(tv);
  if (n && hi.flags == TVHT_ONITEMSTATEICON && msg == WM_LBUTTONDOWN) {
    // The parent hears the click first and may keep the box as it is.
    NMHDR nm{};
    if (!cc::notify(tv.hwnd, &nm, NM_CLICK) && (style(tv) & TVS_CHECKBOXES)) toggle_check(tv, n);
    return;
  }
  if (n && hi.flags == TVHT_ONITEMBUTTON) {
    expand(tv, n, TVE_TOGGLE, true);
    return;
  }
  if (!n || !on_item(tv, hi.flags)) return;
  if (msg == WM_LBUTTONDBLCLK) {
    expand(tv, n, TVE_TOGGLE, true);
    return;
  }
  // A click on the label of the caret, in a tree that had the focus,
  // starts an edit once the double-click time has passed without a second.
  if (n == tv.caret && had_focus && hi.flags == TVHT_ONITEMLABEL && (style(tv) & TVS_EDITLABELS)) {
    tv.click_item = n;
    SetTimer(tv.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
    return;
  }
  select(tv, n, TVC_BYMOUSE);
}

void on_button_up(treeview& tv, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_RBUTTONUP || !tv.right_down) return;
  tv.right_down = false;
  POINT at = tv.right_point;
  NMHDR nm{};
  // The parent may take the click itself; otherwise it becomes the context menu.
  if (cc::notify(tv.hwnd, &nm, NM_RCLICK)) return;
  ClientToScreen(tv.hwnd, &at);
  SendMessageA(tv.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tv.hwnd), MAKELPARAM(at.x, at.y));
}

void on_edit_timer(treeview& tv) {
  KillTimer(tv.hwnd, kEditTimer);
  node* n = tv.click_item;
  tv.click_item = nullptr;
  if (n && n == tv.caret) edit_label(tv, n);
}

void on_key_down(treeview& tv, WPARAM key, LPARAM) {
  NMTVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(key);
  LRESULT kept = cc::notify(tv.hwnd, &kd.hdr, TVN_KEYDOWN);
  if (key == VK_SPACE) {
    if (!kept && (style(tv) & TVS_CHECKBOXES)) toggle_check(tv, tv.caret);
    return;
  }
  layout_if_pending(tv);
  node* cur = tv.caret;
  node* target = nullptr;
  switch (key) {
    case VK_RIGHT:
      if (!cur || !has_children(cur)) return;
      if (!is_expanded(cur)) {
        expand(tv, cur, TVE_EXPAND, true);
        return;
      }
      target = cur->first_child;
      break;
    case VK_ADD:
    case VK_SUBTRACT:
      if (cur) expand(tv, cur, key == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE, true);
      return;
    case VK_LEFT:
      if (!cur) return;
      if (is_expanded(cur) && cur->first_child) {
        expand(tv, cur, TVE_COLLAPSE, true);
        return;
      }
      target = cur->parent;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: target = target_of(tv, key); break;
    default: return;
  }
  if (!target) return;
  select(tv, target, TVC_BYKEYBOARD);
  ensure_visible(tv, target);
}

void on_wheel(treeview& tv, WPARAM wp) {
  int delta = GET_WHEEL_DELTA_WPARAM(wp);
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == 0 || delta == 0) return;
  int rows = -delta * static_cast<int>(lines) / WHEEL_DELTA;
  if (rows == 0) rows = delta > 0 ? -1 : 1;
  scroll_to(tv, top_row(tv) + rows, tv.scroll_x);
}

void on_nc_button_down(treeview& tv, WPARAM hit, LPARAM lp) {
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  POINT p = ctl::lparam_point(lp);
  ScreenToClient(tv.hwnd, &p);
  bar_press press = press_on_bar(tv.hwnd, bar, p);
  if (press.code < 0) {
    // On the thumb: it follows the mouse until the button is released.
    tv.thumb_bar = bar;
    tv.thumb = press;
    SetCapture(tv.hwnd);
    return;
  }
  SendMessageA(tv.hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(press.code), 0);
}

bool on_thumb_drag(treeview& tv, UINT msg, LPARAM lp) {
  if (tv.thumb_bar < 0) return false;
  int bar = tv.thumb_bar;
  if (msg == WM_LBUTTONUP || msg == WM_CAPTURECHANGED) {
    tv.thumb_bar = -1;
    if (msg == WM_LBUTTONUP && GetCapture() == tv.hwnd) ReleaseCapture();
    return true;
  }
  int pos = dragged_position(tv.hwnd, bar, tv.thumb, ctl::lparam_point(lp));
  if (bar == SB_VERT) scroll_to(tv, pos, tv.scroll_x);
  else scroll_to(tv, top_row(tv), pos);
  return true;
}

}  // namespace hb::cc::tv
