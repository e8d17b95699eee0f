// The standard scroll bars of a window: range, page and position; a bar
// appears when its range exceeds its page, and the client area shrinks for
// it (WM_NCCALCSIZE, then WM_SIZE).
#include <algorithm>

#include "window/internal.h"
#include "window/shared_windows.h"
#include "gdi/window_surfaces.h"

namespace hb::win {
namespace {

DWORD bar_style(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

scroll_bar& bar_of(window& w, int bar) { return bar == SB_VERT ? w.vbar : w.hbar; }

void clamp(scroll_bar& b) {
  if (b.max < b.min) b.max = b.min;
  int span = b.max - b.min + 1;
  if (b.page > span) b.page = span;
  if (b.page < 0) b.page = 0;
  int top = b.max - std::max(b.page - 1, 0);
  b.pos = std::clamp(b.pos, b.min, std::max(top, b.min));
}

SCROLLINFO as_info(const scroll_bar& b) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  si.nMin = b.min;
  si.nMax = b.max;
  si.nPage = static_cast<UINT>(b.page);
  si.nPos = b.pos;
  si.nTrackPos = b.track;
  return si;
}

bool wants_bar(const scroll_bar& b) {
  return b.max > b.min && (b.page == 0 || b.page < b.max - b.min + 1);
}

// Shows or hides the bars in `which` (style bits); recomputes the frame.
void show_bars(HWND hwnd, DWORD which, bool show) {
  auto w = find_window(hwnd);
  if (!w) return;
  bool changed;
  {
    user_guard g(user_lock());
    DWORD before = w->style;
    if (show) w->style |= which;
    else w->style &= ~which;
    changed = before != w->style;
    if (changed) shared_window_set_style(w->handle, w->style, w->ex_style);
  }
  if (changed)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace
}  // namespace hb::win

using namespace hb;
using namespace hb::win;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || (bar != SB_HORZ && bar != SB_VERT)) return fail(ERROR_INVALID_PARAMETER, 0);
  auto w = find_window(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  int pos;
  bool visible_now, want, moved;
  SCROLLINFO drawn_before{}, drawn_after{};
  {
    user_guard g(user_lock());
    scroll_bar& b = bar_of(*w, bar);
    const scroll_bar before = b;
    drawn_before = as_info(before);
    if (info->fMask & SIF_RANGE) {
      b.min = info->nMin;
      b.max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) b.page = static_cast<int>(std::min<UINT>(info->nPage, 0x7FFFFFFF));
    if (info->fMask & SIF_POS) b.pos = info->nPos;
    clamp(b);
    pos = b.pos;
    visible_now = (w->style & bar_style(bar)) != 0;
    want = wants_bar(b) || ((info->fMask & SIF_DISABLENOSCROLL) && visible_now);
    moved = b.min != before.min || b.max != before.max || b.page != before.page || b.pos != before.pos;
    drawn_after = as_info(b);
  }
  if ((info->fMask & (SIF_RANGE | SIF_PAGE)) && want != visible_now) show_bars(hwnd, bar_style(bar), want);
  // A bar that stays shows its thumb's new place now, whether or not the
  // client area is painted again. A list growing row by row mostly leaves
  // the thumb's pixels as they were, and then nothing is drawn.
  else if (redraw && moved && visible_now && IsWindowVisible(hwnd) &&
           !gdi::scroll_bar_drawn_alike(hwnd, bar, drawn_before, drawn_after))
    gdi::paint_nonclient(hwnd, gdi::window_geometry(hwnd));
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || (bar != SB_HORZ && bar != SB_VERT)) return fail(ERROR_INVALID_PARAMETER, FALSE);
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const scroll_bar& b = bar_of(*w, bar);
  if (info->fMask & SIF_RANGE) {
    info->nMin = b.min;
    info->nMax = b.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(b.page);
  if (info->fMask & SIF_POS) info->nPos = b.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.track;
  return (w->style & bar_style(bar)) || b.max != b.min ? TRUE : FALSE;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, min_pos, max_pos, 0, 0, 0};
  if (!find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL r = GetScrollInfo(hwnd, bar, &si);
  if (min_pos) *min_pos = si.nMin;
  if (max_pos) *max_pos = si.nMax;
  return find_window(hwnd) ? TRUE : r;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &old) && !find_window(hwnd)) return 0;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &si);
  return si.nPos;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  DWORD which = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : 0;
  if (!which) return fail(ERROR_INVALID_PARAMETER, FALSE);
  show_bars(hwnd, which, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (bar == SB_HORZ || bar == SB_BOTH) w->hbar.disabled_arrows = arrows;
  if (bar == SB_VERT || bar == SB_BOTH) w->vbar.disabled_arrows = arrows;
  return TRUE;
}
