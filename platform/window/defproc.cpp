// The default window procedure: what a window does with the messages its
// own procedure leaves alone.
#include <algorithm>
#include <cstring>

#include "window/internal.h"
#include "window/menu_services.h"
#include "window/present_hooks.h"
#include "window/shared_windows.h"

namespace hb::win {
namespace {

// Supplies the standard reaction to messages a window procedure passes on: text, hit testing,
// frame geometry, cursor, activation, menu keys and closing. DefWindowProcA first lets a waiting
// context help take the message, then dispatches to the helpers, which often answer by sending a
// further message to the window, its parent or its top level. Window data is kept on the window
// record, with a copy of the text in the shared table. Menu entry by Alt also depends on a
// per-thread flag that note_menu_key must be fed with input before the key release arrives here.
constexpr UINT kWmKeyF1 = 0x004D;  // the platform's internal "F1 pressed"

// Updates the window under the lock, then the shared record that other processes read, then
// reports the change. Null text counts as empty.
void set_text(HWND hwnd, LPCSTR text) {
  auto w = find_window(hwnd);
  if (!w) return;
  {
    user_guard g(user_lock());
    w->text = text ? text : "";
  }
  shared_window_set_text(w->handle, text ? text : "");
  report_window_text_changed(hwnd);
}

// The tests run from the inside out, and the first match wins: client area, scroll bars, menu bar,
// caption, then the frame. The point is in screen coordinates.
LRESULT hit_test(HWND hwnd, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr = screen_window_rect_locked(*w);
  RECT cr = screen_client_rect_locked(*w);
  // Right and bottom edges are outside: a rectangle from 0 to 100 holds 99 but not 100, so
  // neighbouring areas do not overlap.
  auto in = [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
  if (!in(wr)) return HTNOWHERE;
  if (in(cr)) return HTCLIENT;
  // Scroll bars lie just beyond the client area, because calc_size cut their width from it. The
  // corner where both bars meet matches neither and falls through to the later tests.
  if ((w->style & WS_VSCROLL) && p.x >= cr.right && p.x < cr.right + kScrollBar && p.y >= cr.top && p.y < cr.bottom)
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && p.y >= cr.bottom && p.y < cr.bottom + kScrollBar && p.x >= cr.left && p.x < cr.right)
    return HTHSCROLL;
  if (has_menu_bar(*w)) {
    // The menu bar lies on the client edges, across the window's width.
    int edge = ((w->ex_style & WS_EX_CLIENTEDGE) ? kEdge : 0) + ((w->ex_style & WS_EX_STATICEDGE) ? kBorder : 0);
    // The frame's width is taken from the left side and used on the right as well, where a
    // vertical scroll bar may have moved the client edge. With wr.left 100, cr.left 106 and an
    // edge of 2, side is 4.
    int side = cr.left - edge - wr.left;
    RECT bar{wr.left + side, cr.top - edge - kMenuBar, wr.right - side, cr.top - edge};
    if (in(bar)) return HTMENU;
  }
  RECT in_set = nonclient_insets(w->style, w->ex_style, false);
  int frame = in_set.left;
  // WS_CAPTION consists of two bits, so the whole mask is compared; a window with only a border
  // would pass a plain bit test.
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y >= wr.top + frame && p.y < cr.top &&
      p.x >= wr.left + frame && p.x < wr.right - frame)
    return caption_hit_locked(*w, POINT{p.x - wr.left, p.y - wr.top});
  if (w->style & WS_THICKFRAME) {
    bool l = p.x < wr.left + frame, r = p.x >= wr.right - frame;
    bool t = p.y < wr.top + frame, b = p.y >= wr.bottom - frame;
    // Corners come before sides, since a point in the top left corner satisfies both t and l.
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  // What is left over: a frame that cannot be resized, or gaps such as the corner between two
  // scroll bars.
  return HTBORDER;
}

// WM_NCCALCSIZE: the client area inside the frame, caption, menu and bars.
void calc_size(HWND hwnd, RECT* r) {
  auto w = find_window(hwnd);
  if (!w) return;
  DWORD style;
  RECT in;
  {
    user_guard g(user_lock());
    style = w->style;
    in = window_insets_locked(*w, has_menu_bar(*w));
  }
  r->left += in.left;
  r->top += in.top;
  r->right -= in.right;
  r->bottom -= in.bottom;
  if (style & WS_VSCROLL) r->right -= kScrollBar;
  if (style & WS_HSCROLL) r->bottom -= kScrollBar;
  // A window smaller than its frame gets an empty client area, not an inverted one: 0 to 6 with
  // insets of 4 gives left 4 and right 2, and right is raised to 4.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

// Null for a window without WS_CHILD, which is where messages handed up from child to parent stop.
HWND parent_of_child(HWND hwnd) {
  auto w = find_window(hwnd);
  if (!w || !(w->style & WS_CHILD)) return nullptr;
  return w->parent;
}

LRESULT get_text(HWND hwnd, WPARAM size, LPARAM buffer) {
  auto* buf = reinterpret_cast<char*>(buffer);
  // A size of 0 must stop here, because size - 1 below would wrap round to a huge count.
  if (!buf || size == 0) return 0;
  auto w = find_window(hwnd);
  if (!w) return 0;
  user_guard g(user_lock());
  // The size includes the terminator: "Hello" with size 4 gives "Hel" and returns 3.
  size_t n = std::min(w->text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buf, w->text.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

// Counts bytes without the terminator, so a buffer for WM_GETTEXT needs one more.
LRESULT text_length(HWND hwnd) {
  auto w = find_window(hwnd);
  if (!w) return 0;
  user_guard g(user_lock());
  return static_cast<LRESULT>(w->text.size());
}

// Alt pressed and released with no other key or button between enters
// the menu bar.
bool& alt_alone() {
  thread_local bool pressed = false;
  return pressed;
}

void enter_menu(HWND hwnd, WPARAM command, LPARAM lparam) {
  // The hook is optional; without one the request has no effect.
  if (menu_hooks().enter_menu) menu_hooks().enter_menu(hwnd, command, lparam);
}

void sys_command(HWND hwnd, WPARAM command, LPARAM lparam) {
  // The low four bits of the command may carry a hit code and are masked off: SC_VSCROLL 0xF070
  // plus HTVSCROLL 7 arrives as 0xF077 and still compares as 0xF070.
  if ((command & 0xFFF0) == SC_KEYMENU || (command & 0xFFF0) == SC_MOUSEMENU) enter_menu(hwnd, command, lparam);
  else if ((command & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
  else if ((command & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
  else if ((command & 0xFFF0) == SC_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
  else if ((command & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
  else if ((command & 0xFFF0) == SC_VSCROLL || (command & 0xFFF0) == SC_HSCROLL)
    track_scroll_bar(hwnd, (command & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                     POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
}

LRESULT set_cursor(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  // A child asks its parent first; the parent may take the decision.
  if (HWND parent = parent_of_child(hwnd))
    if (SendMessageA(parent, WM_SETCURSOR, wparam, lparam)) return TRUE;
  // wparam names the window under the mouse. A parent asked on behalf of its child fails this
  // comparison, so it does not impose its own class cursor on the child.
  if (LOWORD(lparam) == HTCLIENT && reinterpret_cast<HWND>(wparam) == hwnd) {
    auto w = find_window(hwnd);
    if (w && w->cls->cursor) SetCursor(w->cls->cursor);
    return w && w->cls->cursor ? TRUE : FALSE;
  }
  // Still returns FALSE after setting the cursor, so a child that asked its parent goes on to its
  // own choice.
  if (LOWORD(lparam) != HTCLIENT) SetCursor(standard_cursor(32512));
  return FALSE;
}

// F1: WM_HELP for the window, at the cursor.
void send_help(HWND hwnd) {
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  // An unhandled WM_HELP climbs to the parents, and this id still names the window where it began.
  hi.iCtrlId = GetDlgCtrlID(hwnd);
  hi.hItemHandle = hwnd;
  hi.dwContextId = 0;
  GetCursorPos(&hi.MousePos);
  SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

// A move or a size tells the window with WM_MOVE and WM_SIZE.
void window_pos_changed(HWND hwnd, const WINDOWPOS* wp) {
  RECT c{};
  auto w = find_window(hwnd);
  if (!w || !wp) return;
  {
    user_guard g(user_lock());
    // Copied out so that the messages below are sent without holding the lock; their handlers may
    // call back into window functions.
    c = w->client;
  }
  if (!(wp->flags & kSwpNoClientMove)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  if (!(wp->flags & kSwpNoClientSize)) {
    WPARAM type = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    // Width and height are packed as 16-bit halves: 800 by 600 becomes 0x02580320.
    SendMessageA(hwnd, WM_SIZE, type, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  }
}

}  // namespace

LRESULT default_hit_test(HWND hwnd, LPARAM lparam) { return hit_test(hwnd, lparam); }

void note_menu_key(const MSG& input) {
  UINT m = input.message;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    // A repeat of a held Alt leaves the flag alone. Alt, then F, then further Alt repeats
    // therefore stays false, and releasing Alt does not open the menu.
    if (input.wParam != VK_MENU) alt_alone() = false;
    else if (!(HIWORD(input.lParam) & KF_REPEAT)) alt_alone() = true;
  } else if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
             m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN) {
    alt_alone() = false;
  }
}

// Makes the coming release of Alt count as part of something else, so it does not enter the menu
// bar.
void forget_alt_press() { alt_alone() = false; }

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Must come before the switch: while help is waiting, a click or Esc belongs to it. r is read
  // only when the call returns true, and by then it has been set.
  if (LRESULT r; context_help_message(hwnd, msg, wparam, lparam, &r)) return r;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      if (cs && cs->lpszName) set_text(hwnd, cs->lpszName);
      // Creation depends on this answer: on zero, send_creation_messages frees the window and
      // CreateWindowExA returns null.
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // A nonzero wparam means lparam points to NCCALCSIZE_PARAMS, whose first rectangle is the
      // one to shrink; otherwise it points to a bare RECT. Either is changed in place.
      RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
      if (r) calc_size(hwnd, r);
      return 0;
    }
    case WM_NCHITTEST:
      return hit_test(hwnd, lparam);
    case WM_SETTEXT:
      set_text(hwnd, reinterpret_cast<LPCSTR>(lparam));
      return TRUE;
    case WM_GETTEXT:
      return get_text(hwnd, wparam, lparam);
    case WM_GETTEXTLENGTH:
      return text_length(hwnd);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CONTEXTHELP) start_context_help(hwnd);
      else sys_command(hwnd, wparam, lparam);
      return 0;
    case WM_PAINT:
      // Some validation has to happen, as a window whose update region stays invalid keeps
      // receiving WM_PAINT.
      if (!gdi_paint_validate(hwnd)) ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND: {
      auto w = find_window(hwnd);
      // Zero tells the sender that the background was not erased.
      if (!w || !w->cls->background) return 0;
      return gdi_fill_background(hwnd, reinterpret_cast<HDC>(wparam), w->cls->background) ? 1 : 0;
    }
    case WM_SETCURSOR:
      return set_cursor(hwnd, wparam, lparam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // A quick second press on a scroll bar scrolls as the first did.
      if (wparam == HTVSCROLL || wparam == HTHSCROLL)
        SendMessageA(hwnd, WM_SYSCOMMAND, (wparam == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + wparam, lparam);
      else
        caption_press(hwnd, wparam, lparam, msg == WM_NCLBUTTONDBLCLK);
      return 0;
    case WM_SETICON:
      return set_window_icon(hwnd, wparam, reinterpret_cast<HICON>(lparam));
    case WM_GETICON:
      return window_icon(hwnd, wparam);
    case WM_MOUSEACTIVATE:
      if (HWND parent = parent_of_child(hwnd)) {
        LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, wparam, lparam);
        // Any nonzero answer from the parent decides; zero falls back to activating the window.
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // WM_CONTEXTMENU carries screen coordinates, while the button message gave client ones.
      ClientToScreen(hwnd, &p);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
    case WM_MOUSEWHEEL:
      // Handed up one parent at a time until a window handles it or the top level is reached.
      if (HWND parent = parent_of_child(hwnd)) return SendMessageA(parent, msg, wparam, lparam);
      return msg == WM_HELP ? TRUE : 0;
    case kWmKeyF1:
      send_help(hwnd);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Shift+F10 and the menu key ask for the context menu at the keyboard.
      if (wparam == VK_APPS || (wparam == VK_F10 && key_down(VK_SHIFT)))
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
      else if (msg == WM_SYSKEYUP && (wparam == VK_F10 || (wparam == VK_MENU && alt_alone())))
        SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      // Cleared only after the tests above have read it; any key release ends the lone Alt press.
      alt_alone() = false;
      return 0;
    case WM_SYSCHAR:
      // Alt with a character: the menu bar's item with that mnemonic, or
      // the system menu for the space bar.
      if (HIWORD(lparam) & KF_ALTDOWN) SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, wparam);
      return 0;
    case WM_CANCELMODE:
      if (menu_hooks().cancel_menu) menu_hooks().cancel_menu(hwnd);
      return 0;
    case WM_SYSKEYDOWN:
      if (wparam == VK_F4 && (HIWORD(lparam) & KF_ALTDOWN)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        // Posted rather than sent, so the window is not closed while this key message is still
        // being handled.
        if (top) PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_WINDOWPOSCHANGED:
      window_pos_changed(hwnd, reinterpret_cast<WINDOWPOS*>(lparam));
      return 0;
    case WM_ACTIVATE:
      // The low word holds the activation state. A minimized window is activated without taking
      // the focus.
      if (LOWORD(wparam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_NOTIFYFORMAT:
      return lparam == NF_QUERY ? NFR_ANSI : 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      // TRUE gives consent; zero would refuse the request.
      return TRUE;
    // The limits that send_creation_messages filled in beforehand stay as they are.
    case WM_GETMINMAXINFO:
    case WM_SHOWWINDOW:
    case WM_NCDESTROY:
    case WM_DESTROY:
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The message number tells which kind of control is asking, and wparam is its device
      // context.
      return gdi_default_control_color(reinterpret_cast<HDC>(wparam), msg);
  }
  return 0;
}
