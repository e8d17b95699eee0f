// The status bar's size grip: a press on it sizes the top-level window with
// the mouse until the button goes up; over it the pointer is the diagonal
// sizing arrow.
#include <algorithm>

#include "commctrl/statusbar.h"

namespace hb::cc::sb {
namespace {

constexpr int kMinTrack = 100;  // the least width and height the grip leaves a window

bool in_rect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The window the grip sizes: the top-level window, when it has a sizing
// frame and is not maximised.
HWND sized_window(const statusbar& sb) {
  HWND top = GetAncestor(sb.hwnd, GA_ROOT);
  if (!top || top == sb.hwnd) return nullptr;
  LONG s = GetWindowLongA(top, GWL_STYLE);
  return (s & WS_THICKFRAME) && !(s & WS_MAXIMIZE) ? top : nullptr;
}

bool over_grip(const statusbar& sb, POINT client) {
  RECT g = grip_rect(sb);
  return g.right > g.left && in_rect(g, client) && sized_window(sb);
}

}  // namespace

bool on_button_down(statusbar& sb, POINT client) {
  if (!over_grip(sb, client)) return false;
  RECT wr{};
  GetWindowRect(sized_window(sb), &wr);
  sb.sizing = true;
  GetCursorPos(&sb.sizing_from);
  sb.sizing_start = SIZE{wr.right - wr.left, wr.bottom - wr.top};
  SetCapture(sb.hwnd);
  return true;
}

void on_mouse_move(statusbar& sb) {
  HWND top = sb.sizing ? sized_window(sb) : nullptr;
  if (!top) return;
  // Screen positions: the bar itself moves as the window grows.
  POINT now{};
  GetCursorPos(&now);
  int w = std::max(kMinTrack, static_cast<int>(sb.sizing_start.cx + now.x - sb.sizing_from.x));
  int h = std::max(kMinTrack, static_cast<int>(sb.sizing_start.cy + now.y - sb.sizing_from.y));
  SetWindowPos(top, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void end_sizing(statusbar& sb) {
  if (!sb.sizing) return;
  sb.sizing = false;
  if (GetCapture() == sb.hwnd) ReleaseCapture();
}

bool set_cursor(statusbar& sb) {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(sb.hwnd, &p);
  if (!sb.sizing && !over_grip(sb, p)) return false;
  SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
  return true;
}

}  // namespace hb::cc::sb
