// The caption's system-menu icon and close button: the window's icons, what
// the hit test finds on the caption, and a press on the close button tracked
// until the release closes the window.
#include "gdi/caption_layout.h"
#include "window/internal.h"

namespace hb::win {
namespace {

HICON icon_of_locked(const window& w) {
  if (w.icon_small) return w.icon_small;
  if (w.icon_big) return w.icon_big;
  return w.cls->icon_small ? w.cls->icon_small : w.cls->icon;
}

// The caption bar in window coordinates, with the line under it, as the
// frame draws it; empty without one or while a display frames the window.
RECT caption_bar_locked(const window& w) {
  if ((w.style & WS_CAPTION) != WS_CAPTION || w.has_presented_frame) return RECT{0, 0, 0, 0};
  const RECT in = nonclient_insets(w.style, w.ex_style, false);
  const int edges = ((w.ex_style & WS_EX_CLIENTEDGE) ? kEdge : 0) + ((w.ex_style & WS_EX_STATICEDGE) ? kBorder : 0);
  const int frame = in.left - edges;
  const int width = w.rect.right - w.rect.left;
  const int bar = (w.ex_style & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  return RECT{frame, frame, width - frame, frame + bar};
}

gdi::caption_parts parts_locked(const window& w) {
  return gdi::caption_layout(w.style, w.ex_style, caption_bar_locked(w), icon_of_locked(w) != nullptr);
}

// The close button in window coordinates; false when the window shows none.
bool close_button(HWND hwnd, RECT* button) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return false;
  *button = parts_locked(*w).close;
  return button->right > button->left;
}

void draw_close_button(HWND hwnd, RECT button, bool pushed) {
  if (HDC dc = GetWindowDC(hwnd)) {
    DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE | (pushed ? DFCS_PUSHED : 0));
    ReleaseDC(hwnd, dc);
  }
}

bool is_tracked_mouse(UINT msg) {
  return msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_NCMOUSEMOVE || msg == WM_NCLBUTTONUP;
}

// Where a mouse message happened, in hwnd's window coordinates.
POINT window_point(HWND hwnd, const MSG& m) {
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) ClientToScreen(m.hwnd, &p);
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  return POINT{p.x - wr.left, p.y - wr.top};
}

// The button shows pushed while the mouse is over it; a release over it
// sends SC_CLOSE, a release elsewhere or a lost capture does nothing.
void track_close_button(HWND hwnd) {
  RECT button;
  if (!close_button(hwnd, &button)) return;
  SetCapture(hwnd);
  bool pushed = true, released = false;
  draw_close_button(hwnd, button, true);
  POINT at{};
  MSG m;
  while (!released && GetCapture() == hwnd) {
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));  // for the loop outside
      break;
    }
    if (!is_tracked_mouse(m.message)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      continue;
    }
    at = window_point(hwnd, m);
    const bool over = gdi::inside(button, at);
    if (over != pushed) draw_close_button(hwnd, button, pushed = over);
    released = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (pushed) draw_close_button(hwnd, button, false);
  if (released && pushed) {
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(wr.left + at.x, wr.top + at.y));
  }
}

}  // namespace

int caption_hit_locked(const window& w, POINT at) {
  const gdi::caption_parts parts = parts_locked(w);
  if (gdi::inside(parts.close, at)) return HTCLOSE;
  if (gdi::inside(parts.icon, at)) return HTSYSMENU;
  return HTCAPTION;
}

HICON caption_icon(HWND hwnd) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  return w ? icon_of_locked(*w) : nullptr;
}

LRESULT set_window_icon(HWND hwnd, WPARAM which, HICON icon) {
  HICON old = nullptr;
  {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    if (!w) return 0;
    HICON& slot = which == ICON_BIG ? w->icon_big : w->icon_small;
    old = slot;
    slot = icon;
  }
  // The caption shows the new icon at the next paint.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT window_icon(HWND hwnd, WPARAM which) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return 0;
  if (which == ICON_BIG) return reinterpret_cast<LRESULT>(w->icon_big);
  if (which == ICON_SMALL) return reinterpret_cast<LRESULT>(w->icon_small);
  // ICON_SMALL2: the small icon, else what stands for it.
  return reinterpret_cast<LRESULT>(w->icon_small ? w->icon_small : w->icon_big);
}

void caption_press(HWND hwnd, WPARAM hit, LPARAM screen, bool double_click) {
  if (hit == HTCLOSE && !double_click) {
    track_close_button(hwnd);
  } else if (hit == HTMENU && !double_click) {
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, screen);
  } else if (hit == HTSYSMENU) {
    // A double click on the icon closes the window; a single press asks
    // for the system menu.
    SendMessageA(hwnd, WM_SYSCOMMAND, double_click ? SC_CLOSE : SC_MOUSEMENU + HTSYSMENU, screen);
  }
}

}  // namespace hb::win
