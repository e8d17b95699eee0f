// The input driver for tests and people: keyboard and mouse input posted
// to the window the platform would give it to, with the key and button
// state that GetKeyState sees, plus helpers to find windows and to run the
// calling thread's queue until it is idle.
#include <strings.h>

#include <hb_testing.h>

#include "attach/attach.h"
#include "core/clock.h"
#include "window/internal.h"
#include "window/keys.h"

namespace hb {
namespace {

constexpr int kPumpLimit = 100000;  // a window that never validates must not hang a test

HWND keyboard_target() {
  if (HWND f = GetFocus()) return f;
  if (HWND a = GetActiveWindow()) return a;
  HWND fg = GetForegroundWindow();
  if (auto w = find_window(fg)) {
    HWND f = w->queue->focus;
    return f ? f : fg;
  }
  return nullptr;
}

queue_ptr queue_of(HWND hwnd) {
  auto w = find_window(hwnd);
  return w ? w->queue : nullptr;
}

void post_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, int hit = HTCLIENT) {
  queue_ptr q = queue_of(hwnd);
  if (!q) return;
  queued_message qm;
  qm.msg.hwnd = hwnd;
  qm.msg.message = msg;
  qm.msg.wParam = wparam;
  qm.msg.lParam = lparam;
  qm.msg.time = static_cast<DWORD>(clock_now_ms());
  GetCursorPos(&qm.msg.pt);
  qm.hit_test = hit;
  qm.input = true;
  qm.keys = snapshot_keys();
  post_to_queue(q, qm);
}

WPARAM mouse_flags() {
  WPARAM f = 0;
  if (async_key_down(VK_LBUTTON)) f |= MK_LBUTTON;
  if (async_key_down(VK_RBUTTON)) f |= MK_RBUTTON;
  if (async_key_down(VK_MBUTTON)) f |= MK_MBUTTON;
  if (async_key_down(VK_SHIFT)) f |= MK_SHIFT;
  if (async_key_down(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

HWND mouse_target(POINT p) {
  if (HWND c = GetCapture()) return c;
  return WindowFromPoint(p);
}

// Posts a mouse message at a screen point, client or non-client as the
// point falls.
void post_mouse(UINT client_msg, POINT screen, WPARAM extra_high = 0, bool wheel = false) {
  HWND target = wheel ? keyboard_target() : mouse_target(screen);
  if (!target) return;
  if (wheel) {
    post_input(target, WM_MOUSEWHEEL, MAKEWPARAM(mouse_flags(), extra_high), MAKELPARAM(screen.x, screen.y));
    return;
  }
  int hit = HTCLIENT;
  if (GetCapture() != target) {
    // The window says what lies under the point when it runs on this
    // thread; a transparent one (a static label) leaves it to its parent.
    for (;;) {
      auto w = find_window(target);
      LPARAM at = MAKELPARAM(screen.x, screen.y);
      hit = w && w->tid == this_tid() ? static_cast<int>(SendMessageA(target, WM_NCHITTEST, 0, at))
                                      : static_cast<int>(default_hit_test(target, at));
      if (hit != HTTRANSPARENT || !w || !(w->style & WS_CHILD) || !w->parent) break;
      target = w->parent;
    }
  }
  if (hit == HTCLIENT) {
    POINT c = screen;
    ScreenToClient(target, &c);
    post_input(target, client_msg, mouse_flags(), MAKELPARAM(c.x, c.y), hit);
  } else {
    post_input(target, client_msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
               MAKELPARAM(screen.x, screen.y), hit);
  }
}

void move_to(int x, int y) {
  POINT now;
  GetCursorPos(&now);
  POINT p{x, y};
  set_cursor_pos(p);
  HWND target = mouse_target(p);
  HWND leave = tracked_leave_window();
  if (leave && leave != target) {
    clear_tracked_leave();
    post_input(leave, WM_MOUSELEAVE, 0, 0);
  }
  post_mouse(WM_MOUSEMOVE, p);
}

UINT button_message(UINT button, bool down, bool dbl) {
  UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  return dbl ? base + 2 : down ? base : base + 1;
}

bool class_has_dblclks(HWND hwnd) {
  auto w = find_window(hwnd);
  return w && (w->cls->style & CS_DBLCLKS);
}

HWND find_in(HWND parent, LPCSTR cls, LPCSTR text, int id, bool by_id) {
  std::vector<HWND> kids;
  {
    user_guard g(user_lock());
    if (parent) {
      auto p = find_window_locked(parent);
      if (p) kids = p->children;
    } else {
      kids = toplevel_order_locked();
    }
  }
  for (HWND h : kids) {
    auto w = find_window(h);
    if (!w || w->destroyed) continue;
    bool match;
    if (by_id) {
      match = (w->style & WS_CHILD) && static_cast<int>(w->id) == id;
    } else {
      std::string t;
      {
        user_guard g(user_lock());
        t = w->text;
      }
      match = (!cls || strcasecmp(cls, w->cls->name.c_str()) == 0) && (!text || strcasecmp(text, t.c_str()) == 0);
    }
    if (match) return h;
    if (HWND deep = find_in(h, cls, text, id, by_id)) return deep;
  }
  return nullptr;
}

}  // namespace
}  // namespace hb

using namespace hb;

void HbInputKey(UINT vkey, BOOL down) {
  vkey &= 0xFF;
  bool was_down = async_key_down(vkey);
  set_key_down(vkey, down != FALSE);
  HWND target = keyboard_target();
  if (!target) return;
  bool alt = async_key_down(VK_MENU);
  bool sys = (alt && !async_key_down(VK_CONTROL)) || vkey == VK_F10 || (vkey == VK_MENU);
  LPARAM lp = 1;
  DWORD flags = 0;
  if (alt) flags |= KF_ALTDOWN;
  if (!down) flags |= KF_UP | KF_REPEAT;
  else if (was_down) flags |= KF_REPEAT;
  lp |= static_cast<LPARAM>(flags) << 16;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  post_input(target, msg, vkey, lp);
}

void HbInputKeyPress(UINT vkey) {
  HbInputKey(vkey, TRUE);
  HbInputKey(vkey, FALSE);
}

void HbInputChar(UINT ch) {
  if (HWND target = keyboard_target()) post_input(target, WM_CHAR, ch, 1);
}

void HbInputText(LPCSTR text) {
  for (const char* p = text; p && *p; ++p) {
    UINT vkey;
    bool shift;
    if (!char_to_key(*p, &vkey, &shift)) {
      HbInputChar(static_cast<unsigned char>(*p));
      continue;
    }
    bool had_shift = async_key_down(VK_SHIFT);
    if (shift && !had_shift) HbInputKey(VK_SHIFT, TRUE);
    if (!shift && had_shift) HbInputKey(VK_SHIFT, FALSE);
    HbInputKeyPress(vkey);
    if (shift && !had_shift) HbInputKey(VK_SHIFT, FALSE);
    if (!shift && had_shift) HbInputKey(VK_SHIFT, TRUE);
  }
}

void HbInputMouseMove(int x, int y) { move_to(x, y); }

void HbInputMouseButton(UINT button, BOOL down, int x, int y) {
  POINT now;
  GetCursorPos(&now);
  if (now.x != x || now.y != y) move_to(x, y);
  set_key_down(button, down != FALSE);
  post_mouse(button_message(button, down != FALSE, false), POINT{x, y});
}

void HbInputClick(UINT button, int x, int y) {
  HbInputMouseButton(button, TRUE, x, y);
  HbInputMouseButton(button, FALSE, x, y);
}

void HbInputDoubleClick(UINT button, int x, int y) {
  HbInputClick(button, x, y);
  HWND target = mouse_target(POINT{x, y});
  set_key_down(button, true);
  post_mouse(button_message(button, true, class_has_dblclks(target)), POINT{x, y});
  set_key_down(button, false);
  post_mouse(button_message(button, false, false), POINT{x, y});
}

void HbInputClickWindow(HWND hwnd, UINT button) {
  RECT r;
  if (!GetClientRect(hwnd, &r)) return;
  POINT p{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
  ClientToScreen(hwnd, &p);
  HbInputClick(button, p.x, p.y);
}

void HbInputWheel(int delta, int x, int y) {
  set_cursor_pos(POINT{x, y});
  post_mouse(WM_MOUSEWHEEL, POINT{x, y}, static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))), true);
}

HWND HbFindWindow(LPCSTR class_name, LPCSTR text) { return find_in(nullptr, class_name, text, 0, false); }

HWND HbFindControl(HWND parent, int id) { return find_in(parent, nullptr, nullptr, id, true); }

int HbPumpMessages(void) {
  int count = 0;
  MSG m;
  while (count < kPumpLimit && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (m.message == WM_QUIT) break;  // left for the caller's loop
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) break;
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++count;
  }
  return count;
}

void HbSetScreenSize(int width, int height) { set_screen_size(width, height); }

void HbSetHungTimeout(DWORD ms) { set_hung_threshold(ms); }

namespace hb {

void window_reset_input() { reset_input_state(); }

}  // namespace hb
