// The status bar's window procedure: creation, its place along its parent's
// bottom, painting, the size grip's mouse, the tips and the SB_ messages; and
// CreateStatusWindowA.
#include "commctrl/statusbar.h"
#include "controls/control_messages.h"

namespace hb::cc::sb {

// The pointer lives in the window's extra bytes at offset 0, so the window class must reserve room
// for it. It reads as null before WM_NCCREATE and after WM_NCDESTROY.
statusbar* get(HWND hwnd) {
  return hwnd ? reinterpret_cast<statusbar*>(GetWindowLongPtrA(hwnd, 0)) : nullptr;
}
DWORD style(const statusbar& sb) {
  return static_cast<DWORD>(GetWindowLongPtrA(sb.hwnd, GWL_STYLE));
}

namespace {

using ctl::lparam_as;
using ctl::lparam_point;
using ctl::wparam_int;

LRESULT sbm(statusbar& sb, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case SB_SETPARTS: return set_parts(sb, wparam_int(wp), lparam_as<const int>(lp));
    case SB_GETPARTS: return get_parts(sb, wparam_int(wp), lparam_as<int>(lp));
    // wp goes on whole: set_text takes the part from its low byte and the drawing type from the
    // next one, so 0x0201 is part 1 with SBT_POPOUT.
    case SB_SETTEXTA: return set_text(sb, wp, reinterpret_cast<LPCSTR>(lp));
    case SB_GETTEXTA: return get_text(sb, wparam_int(wp), reinterpret_cast<LPSTR>(lp));
    case SB_GETTEXTLENGTHA: return text_length(sb, wparam_int(wp));
    case SB_SETICON: return set_icon(sb, wparam_int(wp), reinterpret_cast<HICON>(lp));
    case SB_SETTIPTEXTA: return set_tip_text(sb, wparam_int(wp), reinterpret_cast<LPCSTR>(lp));
    case SB_GETTIPTEXTA: return get_tip_text(sb, wp, reinterpret_cast<LPSTR>(lp));
    case SB_GETRECT: {
      auto* r = lparam_as<RECT>(lp);
      int i = wparam_int(wp);
      if (!r || i < 0 || i >= static_cast<int>(sb.parts.size())) return FALSE;
      *r = part_rect(sb, i);
      return TRUE;
    }
  }
  return 0;  // the wide forms and the rest: not served by this layer
}

LRESULT input_message(statusbar& sb, UINT msg, WPARAM wp, LPARAM lp) {
  // The tips get the mouse before the grip does, because several cases below return at once.
  if (msg == WM_MOUSEMOVE || msg == WM_MOUSELEAVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP ||
      msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)
    relay_to_tips(sb, msg, wp, lp);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (on_button_down(sb, lparam_point(lp))) return 0;
      break;
    case WM_MOUSEMOVE: on_mouse_move(sb); return 0;
    case WM_LBUTTONUP: end_sizing(sb); return 0;
    case WM_CAPTURECHANGED:
      // end_sizing clears sizing before it releases the capture, so the WM_CAPTURECHANGED that the
      // release brings finds nothing left to end.
      if (reinterpret_cast<HWND>(lp) != sb.hwnd) end_sizing(sb);
      return 0;
    case WM_SETCURSOR:
      // Over a child window, a border or a part outside the grip, DefWindowProcA picks the pointer
      // instead.
      if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == sb.hwnd && set_cursor(sb))
        return TRUE;
      break;
  }
  return DefWindowProcA(sb.hwnd, msg, wp, lp);
}

LRESULT dispatch(statusbar& sb, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = sb.hwnd;
  // The SB_ messages count up from WM_USER, so this range is split off first and does not reach
  // DefWindowProcA.
  if (msg >= WM_USER && msg < WM_USER + 0x100) return sbm(sb, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = lparam_as<const CREATESTRUCTA>(lp);
      // Part 0 must already exist when the window is created; a null title leaves its text as it
      // was.
      if (cs && cs->lpszName) sb.parts[0].text = cs->lpszName;
      if (style(sb) & SBARS_TOOLTIPS) make_tips(sb);
      align(sb);
      return 0;
    }
    // The tips go while the state is still there to hold their handle; it is freed later, on
    // WM_NCDESTROY.
    case WM_DESTROY: destroy_tips(sb); return 0;
    case WM_NOTIFY: return on_tip_notify(sb, lparam_as<NMHDR>(lp));
    case WM_WINDOWPOSCHANGED: {
      // A move of the bar's own window (MoveWindow, its own placing) says
      // where it goes: the WM_SIZE it brings does not place it again.
      bool was = sb.own_move;
      sb.own_move = true;
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      // DefWindowProcA sends WM_SIZE before it returns. The old value is put back, not false,
      // because inside align's SetWindowPos the flag must stay set until align clears it.
      sb.own_move = was;
      return r;
    }
    case WM_SIZE:
      // Sent by the parent when it changes size: the bar lies along its bottom.
      if (!sb.own_move) align(sb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT:
      // A which of 0 means part 0 with type 0, so a new window text also puts that part back to
      // the plain sunken look.
      set_text(sb, 0, reinterpret_cast<LPCSTR>(lp));
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_SETFONT:
      sb.font = ctl::wparam_font(wp);
      // The new font must be stored first, since align takes the bar's height from it.
      align(sb);
      if (ctl::lparam_redraw(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(sb.font);
    case WM_ERASEBKGND: return 1;  // the paint fills everything
    case WM_PAINT: {
      if (wp) {
        // A device context in wp is the sender's own, so it is drawn on without BeginPaint and
        // EndPaint.
        paint(sb, reinterpret_cast<HDC>(wp));
        return 0;
      }
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(sb, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_SYSCOLORCHANGE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
  }
  return input_message(sb, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::sb

namespace hb::cc {

LRESULT CALLBACK statusbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::sb::statusbar;
  if (msg == WM_NCCREATE) {
    auto* sb = new statusbar;  // owned by the window; freed on WM_NCDESTROY
    sb->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(sb));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  statusbar* sb = hb::cc::sb::get(hwnd);
  if (!sb) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The slot is emptied before the delete, so a message arriving afterwards finds null and goes
    // to DefWindowProcA.
    SetWindowLongPtrA(hwnd, 0, 0);
    delete sb;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::sb::dispatch(*sb, msg, wp, lp);
}

}  // namespace hb::cc

HWND CreateStatusWindowA(LONG style, LPCSTR lpszText, HWND hwndParent, UINT wID) {
  // The zero size is only a start: align, run on WM_CREATE, sets the real one unless CCS_NORESIZE
  // is given or there is no parent.
  return CreateWindowExA(0, STATUSCLASSNAMEA, lpszText, static_cast<DWORD>(style), 0, 0, 0, 0,
                         hwndParent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wID)), nullptr,
                         nullptr);
}
