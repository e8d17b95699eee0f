// A press on a window's standard scroll bar, tracked until the button is
// released: an arrow scrolls a line and the track a page, again and again
// while the press is held there; the thumb follows the mouse. The window
// hears of it as WM_VSCROLL or WM_HSCROLL, ended by SB_ENDSCROLL.
#include <algorithm>

#include "gdi/scroll_thumb.h"
#include "window/internal.h"

namespace hb::win {
namespace {

constexpr UINT kFirstRepeatMs = 200;  // a held press repeats after this
constexpr UINT kRepeatMs = 50;        // and then this often

// The bar on the screen and its scroll state at one moment.
struct bar_layout {
  RECT rect{};  // screen coordinates
  bool vertical = true;
  SCROLLINFO si{};
  UINT disabled_arrows = 0;
  int length() const { return vertical ? rect.bottom - rect.top : rect.right - rect.left; }
  int along(POINT screen) const { return vertical ? screen.y - rect.top : screen.x - rect.left; }
  bool can_scroll() const {
    return si.nMax > si.nMin && static_cast<long long>(si.nPage) < static_cast<long long>(si.nMax) - si.nMin + 1;
  }
  int top_position() const { return std::max(si.nMin, si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0)); }
};

// Where the bar lies as the frame draws it (beside the client area, as
// wide as an arrow); false when the window shows no such bar.
bool layout_of(HWND hwnd, int bar, bar_layout* out) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w || !(w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
  const RECT c = screen_client_rect_locked(*w);
  const scroll_bar& b = bar == SB_VERT ? w->vbar : w->hbar;
  out->vertical = bar == SB_VERT;
  out->rect = out->vertical ? RECT{c.right, c.top, c.right + kScrollBar, c.bottom}
                            : RECT{c.left, c.bottom, c.right, c.bottom + kScrollBar};
  out->si.cbSize = sizeof out->si;
  out->si.fMask = SIF_ALL;
  out->si.nMin = b.min;
  out->si.nMax = b.max;
  out->si.nPage = static_cast<UINT>(b.page);
  out->si.nPos = b.pos;
  out->si.nTrackPos = b.track;
  out->disabled_arrows = b.disabled_arrows;
  return true;
}

constexpr int kThumb = -1, kNothing = -2;

// The part of the bar under a screen point: a scroll code, kThumb, or
// kNothing (off the bar, a disabled arrow, or nothing to scroll).
int part_at(const bar_layout& l, POINT screen) {
  const int along = l.along(screen);
  const int across = l.vertical ? screen.x - l.rect.left : screen.y - l.rect.top;
  if (!l.can_scroll() || along < 0 || along >= l.length() || across < 0 || across >= kScrollBar) return kNothing;
  if ((l.disabled_arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return kNothing;  // the whole bar is disabled
  if (along < kScrollBar) return (l.disabled_arrows & ESB_DISABLE_UP) ? kNothing : SB_LINEUP;
  if (along >= l.length() - kScrollBar) return (l.disabled_arrows & ESB_DISABLE_DOWN) ? kNothing : SB_LINEDOWN;
  const gdi::thumb_place t = gdi::scroll_thumb(l.si, l.length(), kScrollBar);
  if (t.size <= 0) return kNothing;
  if (along < t.start) return SB_PAGEUP;
  if (along >= t.start + t.size) return SB_PAGEDOWN;
  return kThumb;
}

void set_track_position(HWND hwnd, int bar, int pos) {
  user_guard g(user_lock());
  if (auto w = find_window_locked(hwnd)) (bar == SB_VERT ? w->vbar : w->hbar).track = pos;
}

bool is_mouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// A mouse message's point on the screen.
POINT screen_point(const MSG& m) {
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) ClientToScreen(m.hwnd, &p);
  return p;
}

class scroll_tracker {
 public:
  scroll_tracker(HWND hwnd, int bar, const bar_layout& start, int part, POINT at)
      : hwnd_(hwnd), bar_(bar), message_(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL), part_(part), mouse_(at),
        start_pos_(start.si.nPos), start_along_(start.along(at)), track_pos_(start.si.nPos) {}

  void run() {
    SetCapture(hwnd_);
    if (part_ == kThumb) {
      set_track_position(hwnd_, bar_, track_pos_);
    } else {
      timer_ = SetTimer(nullptr, 0, kFirstRepeatMs, nullptr);
      tell(part_, 0);
    }
    loop();
    if (timer_) KillTimer(nullptr, timer_);
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (part_ == kThumb) tell(SB_THUMBPOSITION, track_pos_);
    tell(SB_ENDSCROLL, 0);
  }

 private:
  void tell(int code, int pos) const {
    SendMessageA(hwnd_, message_, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
  }

  void loop() {
    MSG m;
    while (GetCapture() == hwnd_) {
      const BOOL got = GetMessageA(&m, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));  // for the loop outside
        return;
      }
      if (m.message == WM_TIMER && !m.hwnd && m.wParam == timer_) {
        repeat();
        continue;
      }
      if (!is_mouse(m.message)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
        continue;
      }
      // The mouse is the tracker's until the release; no window hears it.
      if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
        mouse_ = screen_point(m);
        if (part_ == kThumb) follow();
      } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
        mouse_ = screen_point(m);
        if (part_ == kThumb) follow();
        return;
      }
    }
  }

  // A held arrow or track scrolls on while the mouse stays on that part
  // (the track's part changes as the thumb comes to the mouse).
  void repeat() {
    SetTimer(nullptr, timer_, kRepeatMs, nullptr);
    bar_layout now;
    if (layout_of(hwnd_, bar_, &now) && part_at(now, mouse_) == part_) tell(part_, 0);
  }

  void follow() {
    bar_layout now;
    if (!layout_of(hwnd_, bar_, &now) || !now.can_scroll()) return;
    const gdi::thumb_place t = gdi::scroll_thumb(now.si, now.length(), kScrollBar);
    const int free_track = std::max(1, now.length() - 2 * kScrollBar - t.size);
    const long long moved = static_cast<long long>(now.along(mouse_) - start_along_) * t.span / free_track;
    const int pos = static_cast<int>(std::clamp<long long>(start_pos_ + moved, now.si.nMin, now.top_position()));
    if (pos == track_pos_) return;
    track_pos_ = pos;
    set_track_position(hwnd_, bar_, pos);
    tell(SB_THUMBTRACK, pos);
  }

  HWND hwnd_;
  int bar_;
  UINT message_;
  int part_;
  POINT mouse_;
  int start_pos_, start_along_, track_pos_;
  UINT_PTR timer_ = 0;
};

}  // namespace

void track_scroll_bar(HWND hwnd, int bar, POINT screen) {
  bar_layout start;
  if (!layout_of(hwnd, bar, &start)) return;
  const int part = part_at(start, screen);
  if (part == kNothing) return;
  scroll_tracker(hwnd, bar, start, part, screen).run();
}

}  // namespace hb::win
