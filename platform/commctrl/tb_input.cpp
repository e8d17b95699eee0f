// The toolbar's mouse: the hot button of the flat style, a button held down
// with the left button, the command on release and check buttons toggling;
// and the tips that the mouse brings up.
#include "commctrl/toolbar.h"

namespace hb::cc::tb {
namespace {

void track_leave(toolbar& tb) {
  if (tb.tracking_leave) return;
  TRACKMOUSEEVENT t{};
  t.cbSize = sizeof t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = tb.hwnd;
  tb.tracking_leave = TrackMouseEvent(&t) != FALSE;
}

// Shows the held button pressed while the pointer is over it, as it was
// before otherwise.
void show_held(toolbar& tb, bool over) {
  button& b = tb.buttons[static_cast<size_t>(tb.held)];
  BYTE want = over ? static_cast<BYTE>(b.state | TBSTATE_PRESSED)
                   : static_cast<BYTE>(tb.held_was_pressed ? (b.state | TBSTATE_PRESSED)
                                                           : (b.state & ~TBSTATE_PRESSED));
  if (want == b.state) return;
  b.state = want;
  invalidate_button(tb, tb.held);
}

}  // namespace

void set_hot(toolbar& tb, int index) {
  if (index == tb.hot) return;
  invalidate_button(tb, tb.hot);
  tb.hot = index;
  invalidate_button(tb, tb.hot);
}

void on_mouse_move(toolbar& tb, POINT p) {
  int i = button_at(tb, p);
  if (tb.held >= 0) {
    show_held(tb, i == tb.held);
    return;
  }
  // Only the flat style tracks the button under the pointer, and only
  // enabled buttons light up.
  bool hot_tracking = (style(tb) & TBSTYLE_FLAT) != 0;
  int hot = hot_tracking && i >= 0 && is_enabled(tb.buttons[static_cast<size_t>(i)]) ? i : -1;
  set_hot(tb, hot);
  if (hot >= 0) track_leave(tb);
}

void on_mouse_leave(toolbar& tb) {
  tb.tracking_leave = false;
  if (tb.held < 0) set_hot(tb, -1);
  // The tip goes with the pointer, so none stays over the menus or a
  // dialog that a command opens.
  if (tb.tips) SendMessageA(tb.tips, TTM_POP, 0, 0);
}

void on_button_down(toolbar& tb, POINT p) {
  int i = button_at(tb, p);
  if (i < 0 || !is_enabled(tb.buttons[static_cast<size_t>(i)])) return;
  tb.held = i;
  tb.held_was_pressed = (tb.buttons[static_cast<size_t>(i)].state & TBSTATE_PRESSED) != 0;
  SetCapture(tb.hwnd);
  show_held(tb, true);
}

void on_button_up(toolbar& tb, POINT p) {
  if (tb.held < 0) return;
  int i = tb.held;
  bool over = button_at(tb, p) == i;
  show_held(tb, false);
  tb.held = -1;
  if (GetCapture() == tb.hwnd) ReleaseCapture();
  button& b = tb.buttons[static_cast<size_t>(i)];
  if (!over || !is_enabled(b)) return;
  if (b.style & BTNS_CHECK) {
    b.state ^= TBSTATE_CHECKED;
    invalidate_button(tb, i);
  }
  HWND parent = GetParent(tb.hwnd);
  if (parent)
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.command), 0),
                 reinterpret_cast<LPARAM>(tb.hwnd));
}

void on_capture_lost(toolbar& tb) {
  if (tb.held < 0) return;
  show_held(tb, false);
  tb.held = -1;
}

void make_tips(toolbar& tb) {
  if (tb.tips) return;
  tb.tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                            0, 0, tb.hwnd, nullptr, nullptr, nullptr);
}

void relay_to_tips(toolbar& tb, UINT msg, WPARAM wp, LPARAM lp) {
  if (!tb.tips) return;
  MSG m{};
  m.hwnd = tb.hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  SendMessageA(tb.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

}  // namespace hb::cc::tb
