// The list box's window procedure: creation and teardown, the window
// messages and the LB_ messages, each handed to the part that serves it.
#include <algorithm>

#include "controls/listbox.h"

namespace hb::ctl {
namespace listbox {
namespace {

// Ties a list_state to the window and routes its messages. The state is attached at WM_NCCREATE
// and detached at WM_NCDESTROY; in between, listbox_proc hands messages to dispatch. What one
// handler does not know falls through to the next: dispatch, item_message, selection_message,
// view_message, and at last DefWindowProcA. A new LB_ message therefore belongs in just one of
// them, and an earlier case hides a later one.
void on_nc_create(HWND hwnd, const CREATESTRUCTA& cs) {
  auto* s = attach<list_state>(hwnd);
  s->hwnd = hwnd;
  // A drop-down list gets its combo box as the creation parameter. In other lists `notify_to`
  // stays null, which is what owner_of, ctl_type and lb_notify go by.
  if (cs.style & LBS_COMBOBOX) s->notify_to = static_cast<HWND>(cs.lpCreateParams);
  s->vscroll = (cs.style & WS_VSCROLL) != 0;
  s->item_height = font_height(nullptr) + 1;
}

void on_create(list_state& s) {
  if (style(s) & LBS_OWNERDRAWFIXED) {
    // Asked once for the whole list, not per item. The record starts with the default height, and
    // a reply of 0 keeps that default.
    MEASUREITEMSTRUCT mi{ctl_type(s), ctl_id(s), 0, 0, static_cast<UINT>(s.item_height), 0};
    send_owner_record(owner_of(s), WM_MEASUREITEM, mi);
    if (mi.itemHeight) s.item_height = static_cast<int>(mi.itemHeight);
  }
  update_scroll(s);
}

// LB_ messages of the top index, item rectangles and heights.
LRESULT view_message(list_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD st = style(s);
  switch (msg) {
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
      // Index 0 passes even in an empty list, where no index is valid.
      if (!valid(s, wparam_int(wp)) && wp) return LB_ERR;
      set_top(s, wparam_int(wp));
      return 0;
    case LB_GETITEMRECT: {
      RECT* out = lparam_as<RECT>(lp);
      return out && item_rect(s, wparam_int(wp), out) ? 1 : LB_ERR;
    }
    case LB_SETITEMHEIGHT: return set_item_height(s, wparam_int(wp), LOWORD(lp));
    case LB_GETITEMHEIGHT: {
      int i = wparam_int(wp);
      // Only variable-height lists have heights of their own; other lists, and an index out of
      // range, get the common height.
      if ((st & LBS_OWNERDRAWVARIABLE) && valid(s, i)) return height_of(s, i);
      return s.item_height;
    }
    case LB_ITEMFROMPOINT: {
      bool outside;
      int i = item_from_point(s, lparam_point(lp), &outside);
      // The item is in the low word and the outside flag in the high word: item 3 with the point
      // outside gives 0x10003.
      return MAKELRESULT(i, outside ? 1 : 0);
    }
  }
  return DefWindowProcA(s.hwnd, msg, wp, lp);
}

// LB_ messages of the selection, the caret and the anchor; the rest go on
// to view_message.
LRESULT selection_message(list_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD st = style(s);
  switch (msg) {
    case LB_SETCURSEL: {
      if (multi(st)) return LB_ERR;
      int i = wparam_int(wp);
      // An index out of range, -1 included, clears the selection and still answers LB_ERR.
      if (!valid(s, i)) {
        s.cur = -1;
        redraw(s);
        return LB_ERR;
      }
      // The program asked for this change itself, so no LBN_SELCHANGE is sent.
      select_single(s, i, false);
      return i;
    }
    case LB_GETCURSEL:
      // With several selections the answer is the caret, whether or not that item is selected.
      if (multi(st)) return count(s) ? s.caret : LB_ERR;
      return s.cur;
    case LB_SETSEL:
      if (!multi(st)) return LB_ERR;
      return set_sel(s, wp != 0, lparam_int(lp));
    case LB_GETSEL: {
      int i = wparam_int(wp);
      if (!valid(s, i)) return LB_ERR;
      return multi(st) ? item_at(s, i).selected : i == s.cur;
    }
    case LB_GETSELCOUNT:
      if (!multi(st)) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(), [](const item& it) { return it.selected; });
    case LB_GETSELITEMS:
      if (!multi(st)) return LB_ERR;
      return get_sel_items(s, wparam_int(wp), lparam_as<int>(lp));
    case LB_SELITEMRANGE:
      if (!multi(st)) return LB_ERR;
      select_range(s, LOWORD(lp), HIWORD(lp), wp != 0);
      redraw(s);
      return 0;
    case LB_SELITEMRANGEEX: {
      if (!multi(st)) return LB_ERR;
      int a = wparam_int(wp), b = lparam_int(lp);
      // The order of the ends carries the meaning: 2 to 5 selects items 2 through 5, while 5 to 2
      // deselects the same four.
      select_range(s, std::min(a, b), std::max(a, b), a <= b);
      redraw(s);
      return 0;
    }
    case LB_SELECTSTRING: {
      // The search begins behind the given index, so -1 begins at the first item.
      int i = find(s, st, wparam_int(wp), lparam_as<const char>(lp), false);
      if (i == LB_ERR) return LB_ERR;
      if (multi(st)) click_item(s, i, 0);
      else select_single(s, i, false);
      return i;
    }
    case LB_SETCARETINDEX:
      if (!valid(s, wparam_int(wp))) return LB_ERR;
      s.caret = wparam_int(wp);
      ensure_visible(s, s.caret);
      return 0;
    // A single list answers with its selection, or 0 when nothing is selected.
    case LB_GETCARETINDEX: return multi(st) ? s.caret : std::max(s.cur, 0);
    case LB_SETANCHORINDEX:
      if (!valid(s, wparam_int(wp))) return LB_ERR;
      s.anchor = wparam_int(wp);
      return 0;
    case LB_GETANCHORINDEX: return s.anchor;
  }
  return view_message(s, msg, wp, lp);
}

// LB_ messages of the items, their texts and data; the rest go on to
// selection_message.
LRESULT item_message(list_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD st = style(s);
  switch (msg) {
    // In a list without LBS_SORT the -1 appends. LB_INSERTSTRING keeps the caller's place even in
    // a sorted list.
    case LB_ADDSTRING: return insert(s, -1, lp, true);
    case LB_INSERTSTRING: return insert(s, wparam_int(wp), lp, false);
    case LB_DELETESTRING: return delete_string(s, wparam_int(wp));
    case LB_RESETCONTENT:
      reset_content(s);
      return 0;
    case LB_GETCOUNT: return count(s);
    case LB_GETTEXT: return get_text(s, st, wparam_int(wp), lparam_as<char>(lp));
    case LB_GETTEXTLEN: return get_text_length(s, st, wparam_int(wp));
    case LB_GETITEMDATA: {
      int i = wparam_int(wp);
      return valid(s, i) ? static_cast<LRESULT>(item_at(s, i).data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
      int i = wparam_int(wp);
      if (!valid(s, i)) return LB_ERR;
      item_at(s, i).data = static_cast<ULONG_PTR>(lp);
      return TRUE;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: return find(s, st, wparam_int(wp), lparam_as<const char>(lp), msg == LB_FINDSTRINGEXACT);
    case LB_INITSTORAGE:
      // Makes room for `wp` more items without changing the count, and answers with the capacity
      // reached.
      s.items.reserve(s.items.size() + wp);
      return static_cast<LRESULT>(s.items.capacity());
    case LB_SETTABSTOPS: return TRUE;
  }
  return selection_message(s, msg, wp, lp);
}

// Window messages; the rest go on to the LB_ messages.
LRESULT dispatch(list_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = s.hwnd;
  switch (msg) {
    case WM_CREATE:
      on_create(s);
      return 0;
    // Without these flags a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // A drop-down list leaves the focus with its combo box.
      if (s.notify_to) return MA_NOACTIVATE;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_SETFONT:
      s.font = wparam_font(wp);
      // Owner-drawn lists keep the height their owner gave; only text lists follow the font.
      if (!owner_draw(style(s))) s.item_height = font_height(s.font) + 1;
      if (lparam_redraw(lp)) redraw(s);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s.focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      lb_notify(s, s.focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_SIZE:
      update_scroll(s);
      return 0;
    case WM_LBUTTONDOWN:
      on_button_down(s, wp, lparam_point(lp));
      return 0;
    case WM_LBUTTONUP:
      // The press has already selected the item through on_button_down; the release follows with a
      // code of its own to the combo box.
      if (s.notify_to) notify(hwnd, kComboListPicked, s.notify_to);
      return 0;
    case WM_LBUTTONDBLCLK:
      on_double_click(s, lparam_point(lp));
      return 0;
    case WM_KEYDOWN:
      on_key_down(s, wp);
      return 0;
    case WM_CHAR:
      on_char(s, wp);
      return 0;
    case WM_VSCROLL:
      on_vscroll(s, wp);
      return 0;
    case WM_MOUSEWHEEL:
      // Three items a notch, against the sign of the delta: one notch up (120) takes top 10 to 7.
      // set_top clamps at both ends.
      set_top(s, s.top - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT: return paint_message(hwnd, msg, paint);
  }
  return item_message(s, msg, wp, lp);
}

}  // namespace
}  // namespace listbox

// Null both for a window without list state and for a list that is not a drop-down.
HWND list_notify_target(HWND list) {
  auto* s = state<listbox::list_state>(list);
  return s ? s->notify_to : nullptr;
}

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using listbox::list_state;
  if (msg == WM_NCCREATE) {
    // Attached before the default handling, so that WM_CREATE and everything after it finds the
    // state.
    listbox::on_nc_create(hwnd, *lparam_as<CREATESTRUCTA>(lparam));
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  auto* s = state<list_state>(hwnd);
  // A window can get messages before WM_NCCREATE, when there is no state yet; they take the
  // default path.
  if (!s) return DefWindowProcA(hwnd, msg, wparam, lparam);
  if (msg == WM_NCDESTROY) {
    // The remaining items are announced while the state still exists, so that the owner can free
    // their data. `s` must not be used after detach.
    for (int i = 0; i < listbox::count(*s); ++i) listbox::delete_item_notice(*s, i);
    detach<list_state>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  return listbox::dispatch(*s, msg, wparam, lparam);
}

}  // namespace hb::ctl
