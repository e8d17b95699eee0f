// Mouse and keyboard of the list view: selection with Shift and Ctrl, check
// boxes by click and Space, navigation keys, type-ahead, wheel and the
// arrows and tracks of its scroll bars.
#include <algorithm>

#include "commctrl/listview.h"
#include "gdi/scroll_thumb.h"

namespace hb::cc::lv {
namespace {

// Timer that delays a label edit after a click; the next button press cancels it.
constexpr UINT_PTR kEditTimer = 42;
// Milliseconds without a character after which the type-ahead starts a new search.
constexpr DWORD kSearchPause = 1000;

bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool multi(const listview& lv) { return !(style(lv) & LVS_SINGLESEL); }

// Moves the focus to `target` the way a key or click does.
void move_to(listview& lv, int target, bool shift, bool ctrl) {
  if (!valid(lv, target)) return;
  if (shift && multi(lv)) {
    // The range runs from the mark, which stays put while Shift is held. With the mark at 3,
    // Shift-click on 7 selects 3 to 7, and Shift-click on 1 then selects 1 to 3.
    int anchor = valid(lv, lv.mark) ? lv.mark : (valid(lv, lv.focused) ? lv.focused : target);
    select_range(lv, anchor, target, ctrl);
    set_focus_item(lv, target);
    if (!valid(lv, lv.mark)) lv.mark = anchor;
  } else if (ctrl && multi(lv)) {
    // Ctrl with a navigation key moves the focus and leaves the selection and the mark alone.
    set_focus_item(lv, target);
  } else {
    select_only(lv, target);
    lv.mark = target;
  }
  ensure_visible(lv, target, false);
}

// Gives the index a navigation key leads to from cur. The result can lie outside the list, and
// on_key_down clamps it. The list must not be empty, as item 0 is measured in the views other than
// report.
int step_for(listview& lv, WPARAM key, int cur) {
  DWORD v = view_type(lv);
  int n = count(lv);
  int page = std::max(1, rows_per_page(lv));
  RECT cr = client_rect(lv);
  int across = 1;  // items per line of the icon views, per column of the list view
  if (v != LVS_REPORT) {
    RECT b0 = item_rect(lv, 0, LVIR_BOUNDS);
    int w = std::max(1, static_cast<int>(b0.right - b0.left)), h = std::max(1, static_cast<int>(b0.bottom - b0.top));
    // A list view 300 pixels high with items of 20 holds 15 per column, so Left and Right move by
    // 15. An icon view 400 wide with items of 75 holds 5 per line, so Up and Down move by 5.
    across = v == LVS_LIST ? std::max(1, static_cast<int>(cr.bottom) / h) : std::max(1, static_cast<int>(cr.right) / w);
  }
  switch (key) {
    case VK_UP: return v == LVS_REPORT || v == LVS_LIST ? cur - 1 : cur - across;
    case VK_DOWN: return v == LVS_REPORT || v == LVS_LIST ? cur + 1 : cur + across;
    case VK_LEFT: return v == LVS_LIST ? cur - across : cur - 1;
    case VK_RIGHT: return v == LVS_LIST ? cur + across : cur + 1;
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_PRIOR: {
      if (v != LVS_REPORT) return cur - page;
      // The first press goes to the top visible row, the next one back a page less one row. With
      // top 20, a page of 10 and the focus on 25, it goes to 20 and then to 11.
      return cur != lv.top ? lv.top : cur - (page - 1);
    }
    case VK_NEXT: {
      if (v != LVS_REPORT) return cur + page;
      // The last full row on screen: with top 20 and a page of 10 that is 29, and a further press
      // leads to 38.
      int bottom = std::min(n - 1, lv.top + page - 1);
      return cur != bottom ? bottom : cur + (page - 1);
    }
  }
  return cur;
}

}  // namespace

// Switches state image 2 (checked) to 1 and other images to 2. Index 0 means the item has no check
// box and is left alone.
void toggle_check(listview& lv, int i) {
  UINT index = STATEIMAGEMASKTOINDEX(item_state(lv, i, LVIS_STATEIMAGEMASK));
  if (index == 0) return;
  set_item_state(lv, i, INDEXTOSTATEIMAGEMASK(index == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Handles presses and double-clicks: ends a running edit, finds the item, changes the selection,
// and records the cell that on_button_up reports later.
void on_button_down(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  if (lv.edit) end_label_edit(lv, false);
  if (GetFocus() != lv.hwnd) SetFocus(lv.hwnd);
  // A second press within the double-click time must not let the pending label edit start.
  KillTimer(lv.hwnd, kEditTimer);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  LVHITTESTINFO info{};
  info.pt = p;
  int i = hit_test(lv, &info, false);
  // The first hit test decides about selection; this one, with sub-items, gives the cell named in
  // the click notifications.
  LVHITTESTINFO sub{};
  sub.pt = p;
  hit_test(lv, &sub, true);
  bool ctrl = (wp & MK_CONTROL) != 0, shift = (wp & MK_SHIFT) != 0;
  lv.down_point = p;
  lv.down_item = sub.iItem;
  lv.down_subitem = sub.iSubItem;
  if (msg == WM_RBUTTONDOWN) {
    // A right click on a selected item keeps the whole selection, so that a context menu can act
    // on several items; just the focus moves.
    if (i >= 0 && !lv.selected.contains(i)) {
      select_only(lv, i);
      lv.mark = i;
    } else if (i >= 0) {
      set_focus_item(lv, i);
    } else if (!ctrl && !shift) {
      deselect_all(lv);
    }
    lv.right_down = true;
    return;
  }
  // Taken before the selection changes below; afterwards even the click that first selects an item
  // would pass this test.
  bool was_focused_selected = i >= 0 && lv.focused == i && lv.selected.contains(i) && lv.selected.count() == 1;
  if (i >= 0 && (lv.ex_style & LVS_EX_CHECKBOXES) && info.flags == LVHT_ONITEMSTATEICON) {
    // A click on the check box leaves selection and focus as they are.
    toggle_check(lv, i);
  } else if (i >= 0) {
    if (shift && multi(lv)) {
      move_to(lv, i, true, ctrl);
    } else if (ctrl && multi(lv)) {
      set_item_state(lv, i, lv.selected.contains(i) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      set_focus_item(lv, i);
      lv.mark = i;
    } else {
      select_only(lv, i);
      lv.mark = i;
    }
  } else if (!ctrl && !shift) {
    deselect_all(lv);
  }
  if (msg == WM_LBUTTONDBLCLK) {
    // The release after a double-click then finds left_down false and sends no extra NM_CLICK.
    lv.left_down = false;
    send_item_notify(lv, NM_DBLCLK, lv.down_item, lv.down_subitem, p);
    if (i >= 0) send_item_notify(lv, LVN_ITEMACTIVATE, i, lv.down_subitem, p);
    return;
  }
  lv.left_down = true;
  // With the capture, the release arrives even when the mouse has left the window.
  SetCapture(lv.hwnd);
  // A click on the label of the item that already had the focus starts an
  // edit once the double-click time has passed without a second click.
  if (was_focused_selected && (style(lv) & LVS_EDITLABELS) && info.flags == LVHT_ONITEMLABEL && !ctrl && !shift)
    SetTimer(lv.hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
}

// Reports a click for the cell where the button went down, wherever it is released. A release
// without a press seen here is ignored.
void on_button_up(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONUP) {
    if (!lv.left_down) return;
    lv.left_down = false;
    if (GetCapture() == lv.hwnd) ReleaseCapture();
    send_item_notify(lv, NM_CLICK, lv.down_item, lv.down_subitem, lv.down_point);
    return;
  }
  if (!lv.right_down) return;
  lv.right_down = false;
  send_item_notify(lv, NM_RCLICK, lv.down_item, lv.down_subitem, lv.down_point);
  DefWindowProcA(lv.hwnd, msg, wp, lp);  // WM_CONTEXTMENU
}

void on_edit_timer(listview& lv) {
  // The timer would fire again until killed. The focused item may have been deleted during the
  // wait, hence the check that follows.
  KillTimer(lv.hwnd, kEditTimer);
  if (valid(lv, lv.focused)) edit_label(lv, lv.focused);
}

void on_key_down(listview& lv, WPARAM key, LPARAM lp) {
  NMLVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(key);
  kd.flags = 0;
  cc::notify(lv.hwnd, &kd.hdr, LVN_KEYDOWN);
  // Counted after LVN_KEYDOWN, whose handler may add or delete items.
  int n = count(lv);
  bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL);
  switch (key) {
    case VK_SPACE: {
      if (!valid(lv, lv.focused)) return;
      int f = lv.focused;
      if (lv.ex_style & LVS_EX_CHECKBOXES) {
        UINT index = STATEIMAGEMASKTOINDEX(item_state(lv, f, LVIS_STATEIMAGEMASK));
        UINT next = INDEXTOSTATEIMAGEMASK(index == 2 ? 1 : 2);
        if (index == 0) return;
        if (lv.selected.contains(f)) {
          // Every selected row takes the state the focused row gets.
          std::vector<int> rows;
          // The rows are copied first, because each state change notifies the parent, which may
          // alter the selection being walked.
          for (int k = lv.selected.next_after(-1); k >= 0; k = lv.selected.next_after(k)) rows.push_back(k);
          for (int k : rows) set_item_state(lv, k, next, LVIS_STATEIMAGEMASK);
        } else {
          set_item_state(lv, f, next, LVIS_STATEIMAGEMASK);
        }
      } else if (ctrl && multi(lv)) {
        set_item_state(lv, f, lv.selected.contains(f) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        lv.mark = f;
      } else if (!lv.selected.contains(f)) {
        select_only(lv, f);
        lv.mark = f;
      }
      return;
    }
    case VK_RETURN: {
      NMHDR nm{};
      cc::notify(lv.hwnd, &nm, NM_RETURN);
      if (valid(lv, lv.focused)) send_item_notify(lv, LVN_ITEMACTIVATE, lv.focused, 0);
      return;
    }
    case VK_F2:
      if ((style(lv) & LVS_EDITLABELS) && valid(lv, lv.focused)) edit_label(lv, lv.focused);
      return;
    case VK_LEFT:
    case VK_RIGHT:
      if (view_type(lv) == LVS_REPORT) {
        // In report view Left and Right scroll by 16 pixels and do not move the focus.
        scroll_to(lv, lv.top, lv.scroll_x + (key == VK_LEFT ? -16 : 16));
        return;
      }
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      break;
    default:
      return;
  }
  if (n == 0) return;
  int cur = valid(lv, lv.focused) ? lv.focused : -1;
  // Without a focused item End goes to the last item and the other keys to the first. The clamp
  // keeps a step inside the list: in a list of 10, paging down from 8 stops at 9.
  int target = cur < 0 ? (key == VK_END ? n - 1 : 0) : std::clamp(step_for(lv, key, cur), 0, n - 1);
  // At the end of the list there is nothing to do, except with Shift, where rows outside the range
  // may still have to be deselected.
  if (target == cur && lv.selected.contains(cur) && !shift) return;
  move_to(lv, target, shift, ctrl);
}

void on_char(listview& lv, WPARAM ch) {
  if (ch < 32 || ch == 127) return;
  if (ch == ' ' && lv.search.empty()) return;  // Space was handled as a key
  DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps around to zero.
  if (now - lv.search_time > kSearchPause) lv.search.clear();
  lv.search_time = now;
  lv.search += static_cast<char>(ch);
  LVFINDINFOA fi{};
  fi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
  fi.psz = lv.search.c_str();
  // find_item begins with the item after start, so a single letter moves on from the focused item
  // to the next match.
  int start = lv.focused;
  if (lv.search.size() > 1) start = lv.focused - 1;  // the current item may still match the longer prefix
  int found = find_item(lv, start, &fi);
  if (found >= 0) move_to(lv, found, false, false);
}

void on_wheel(listview& lv, WPARAM wp) {
  int delta = GET_WHEEL_DELTA_WPARAM(wp);
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == 0) return;
  int rows = -delta * static_cast<int>(lines) / WHEEL_DELTA;
  // A fine wheel still moves one row: a delta of 30 with 3 lines gives -90 / 120, which is 0. A
  // full notch of 120 gives 3 rows.
  if (rows == 0) rows = delta > 0 ? -1 : 1;
  // In list view top counts columns, so a wheel message moves one column whatever the number of
  // rows.
  if (view_type(lv) == LVS_LIST) scroll_to(lv, lv.top + (rows > 0 ? 1 : -1), 0);
  else scroll_to(lv, lv.top + rows, lv.scroll_x);
}

namespace {

// Pixels an arrow button takes at either end of a scroll bar.
constexpr int kArrow = 16;

struct bar_geometry {
  int length = 0;      // along the bar, arrows included
  int thumb = 0;       // thumb start
  int thumb_size = 0;
  int span = 1;        // positions the thumb can take
  SCROLLINFO si{};
};

// Works out the bar's geometry from the window's current scroll info. It is computed anew for each
// press and move, so a range that changes during a drag is taken into account.
bar_geometry bar_of(listview& lv, int bar) {
  bar_geometry g;
  RECT cr = client_rect(lv);
  g.length = bar == SB_VERT ? cr.bottom : cr.right;
  g.si.cbSize = sizeof g.si;
  g.si.fMask = SIF_ALL;
  GetScrollInfo(lv.hwnd, bar, &g.si);
  gdi::thumb_place t = gdi::scroll_thumb(g.si, g.length, kArrow);
  g.span = t.span;
  g.thumb_size = t.size;
  g.thumb = t.start;
  return g;
}

}  // namespace

// Turns a press on a scroll bar into the matching scroll message, or starts a thumb drag.
// Non-client messages carry screen coordinates, so the point is converted first.
void on_nc_button_down(listview& lv, WPARAM hit, LPARAM lp) {
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  ScreenToClient(lv.hwnd, &p);
  int along = bar == SB_VERT ? p.y : p.x;
  bar_geometry g = bar_of(lv, bar);
  int code;
  // On a bar 300 long with the thumb at 100 and 50 long, 0 to 15 is the first arrow, 16 to 99 page
  // up, 150 to 283 page down, and 284 on the second arrow.
  if (along < kArrow) {
    code = SB_LINEUP;
  } else if (along >= g.length - kArrow) {
    code = SB_LINEDOWN;
  } else if (along < g.thumb) {
    code = SB_PAGEUP;
  } else if (along >= g.thumb + g.thumb_size) {
    code = SB_PAGEDOWN;
  } else {
    // On the thumb: it follows the mouse until the button is released.
    lv.thumb_bar = bar;
    // Moves are measured from this start and not from the previous move, so rounding does not add
    // up over a drag.
    lv.thumb_pos = g.si.nPos;
    lv.thumb_along = along;
    SetCapture(lv.hwnd);
    return;
  }
  SendMessageA(lv.hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, 0);
}

bool on_thumb_drag(listview& lv, UINT msg, LPARAM lp) {
  if (lv.thumb_bar < 0) return false;
  int bar = lv.thumb_bar;
  if (msg == WM_LBUTTONUP || msg == WM_CAPTURECHANGED) {
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED and
    // that must find the drag already over.
    lv.thumb_bar = -1;
    if (msg == WM_LBUTTONUP && GetCapture() == lv.hwnd) ReleaseCapture();
    return true;
  }
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  int along = bar == SB_VERT ? p.y : p.x;
  bar_geometry g = bar_of(lv, bar);
  // Pixels the thumb can travel, at least 1 as it is a divisor. For a bar of 300 and a thumb of 50
  // it is 218; with a span of 109, moving 20 pixels changes the position by 10.
  int track = std::max(1, g.length - 2 * kArrow - g.thumb_size);
  int pos = lv.thumb_pos + static_cast<int>(static_cast<long long>(along - lv.thumb_along) * g.span / track);
  // Tells whether the position goes to top, as rows or list view columns, or to scroll_x, as the
  // pixels of report view's horizontal bar.
  bool lines = !(view_type(lv) == LVS_REPORT && bar == SB_HORZ);
  if (view_type(lv) == LVS_LIST) lines = bar == SB_HORZ;
  if (lines) scroll_to(lv, pos, lv.scroll_x);
  else scroll_to(lv, lv.top, pos);
  return true;
}

}  // namespace hb::cc::lv
