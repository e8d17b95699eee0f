// The input driver for tests and people: keyboard and mouse input posted
// to the window the platform would give it to, with the key and button
// state that GetKeyState sees, plus helpers to find windows and to run the
// calling thread's queue until it is idle.
#include <strings.h>

#include <cstdlib>
#include <mutex>

#include <hb_testing.h>

#include "attach/attach.h"
#include "core/clock.h"
#include "window/internal.h"
#include "window/keys.h"

namespace hb::win {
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

void post_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, int hit = HTCLIENT,
                std::shared_ptr<const std::string> typed = nullptr) {
  queue_ptr q = queue_of(hwnd);
  if (!q) return;
  queued_message qm;
  qm.typed = std::move(typed);
  qm.msg.hwnd = hwnd;
  qm.msg.message = msg;
  qm.msg.wParam = wparam;
  qm.msg.lParam = lparam;
  qm.msg.time = static_cast<DWORD>(clock_now_ms());
  GetCursorPos(&qm.msg.pt);
  qm.hit_test = hit;
  qm.input = true;
  qm.to_focus = msg >= WM_KEYFIRST && msg <= WM_KEYLAST;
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

// A disabled top-level window (the owner of a modal dialog) takes no mouse
// input, nor do the windows inside it, unless they hold the capture.
bool refuses_mouse(HWND target) {
  if (target == GetCapture()) return false;
  HWND top = GetAncestor(target, GA_ROOT);
  return top && !IsWindowEnabled(top);
}

// Posts a mouse message at a screen point, client or non-client as the
// point falls. The second press of a double click is a double click on the
// frame whatever the class says (CS_DBLCLKS is for the client area).
void post_mouse(UINT client_msg, POINT screen, WPARAM extra_high = 0, bool wheel = false,
                bool second_press = false) {
  HWND target = wheel ? keyboard_target() : mouse_target(screen);
  if (!target || (!wheel && refuses_mouse(target))) return;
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
    const bool press = client_msg == WM_LBUTTONDOWN || client_msg == WM_RBUTTONDOWN || client_msg == WM_MBUTTONDOWN;
    if (second_press && press) client_msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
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

// A key goes down or up: state_key changes the key state (a left or right
// modifier), vkey is the key the message names.
void key_input(UINT vkey, UINT state_key, bool down, std::shared_ptr<const std::string> typed) {
  bool was_down = async_key_down(state_key);
  set_key_down(state_key, down);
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
  post_input(target, msg, vkey, lp, HTCLIENT, down ? std::move(typed) : nullptr);
}

// The last press a display gave, for double clicks.
struct last_press {
  std::mutex m;
  UINT button = 0;
  DWORD time = 0;
  POINT at{};
  HWND target = nullptr;
};
last_press& press_memory() {
  static auto* p = new last_press;
  return *p;
}

// Whether a press makes a double click with the one before it (which it
// then consumes, so that a third press starts anew).
bool double_click(UINT button, POINT at, DWORD time, HWND target) {
  auto& p = press_memory();
  std::lock_guard<std::mutex> g(p.m);
  int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  bool dbl = p.button == button && p.target == target && time - p.time <= GetDoubleClickTime() &&
             std::abs(at.x - p.at.x) <= dx && std::abs(at.y - p.at.y) <= dy;
  if (dbl) {
    p.button = 0;
  } else {
    p.button = button;
    p.time = time;
    p.at = at;
    p.target = target;
  }
  return dbl;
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
}  // namespace hb::win

using namespace hb;
using namespace hb::win;

void HbInputKey(UINT vkey, BOOL down) { key_input(vkey & 0xFF, vkey & 0xFF, down != FALSE, nullptr); }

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
  post_mouse(button_message(button, true, class_has_dblclks(target)), POINT{x, y}, 0, false, true);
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

namespace hb::win {

void present_key(UINT vkey, UINT state_key, bool down, std::shared_ptr<const std::string> typed) {
  if (vkey) {
    key_input(vkey & 0xFF, state_key & 0xFF, down, std::move(typed));
    return;
  }
  // A key the machine's keyboard has no virtual key for types its text alone.
  HWND target = keyboard_target();
  if (!target || !down || !typed) return;
  UINT msg = async_key_down(VK_MENU) && !async_key_down(VK_CONTROL) ? WM_SYSCHAR : WM_CHAR;
  for (char16_t unit : typed_units(*typed)) post_input(target, msg, unit, 1);
}

void present_mouse_button(UINT button, bool down, POINT screen, DWORD time) {
  POINT now;
  GetCursorPos(&now);
  if (now.x != screen.x || now.y != screen.y) move_to(screen.x, screen.y);
  set_key_down(button, down);
  bool second = false, dbl = false;
  if (down) {
    HWND target = mouse_target(screen);
    second = double_click(button, screen, time, target);
    dbl = second && class_has_dblclks(target);
  }
  post_mouse(button_message(button, down, dbl), screen, 0, false, second);
}

void present_mouse_move(POINT screen) { move_to(screen.x, screen.y); }

void present_wheel(int delta, POINT screen) {
  set_cursor_pos(screen);
  post_mouse(WM_MOUSEWHEEL, screen, static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))), true);
}

}  // namespace hb::win

void HbSetHungTimeout(DWORD ms) { set_hung_threshold(ms); }

namespace hb {

void window_reset_input() {
  win::reset_input_state();
}

}  // namespace hb
