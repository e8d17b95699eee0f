// The scroll bar control: arrows, page areas and a thumb; it tells its
// parent with WM_HSCROLL / WM_VSCROLL and leaves the moving to it.
#include <algorithm>

#include "controls/control_base.h"

namespace hb::ctl {
namespace {

// Draws the bar and turns mouse and keys into scroll codes for the parent. Clicks, keys and drags
// never change `pos`: the parent has to answer with a message such as SBM_SETPOS or
// SBM_SETSCROLLINFO, and set_pos then clamps the value. During a drag `track` holds the position
// under the pointer, apart from `pos`. The state lives from WM_NCCREATE to WM_NCDESTROY.
struct bar_state {
  int min = 0, max = 100, pos = 0, track = 0;
  // 0 means that no page is set; the thumb is then as long as an arrow, if the track has room.
  UINT page = 0;
  UINT arrows_disabled = 0;  // ESB_ flags
  bool dragging = false;
  // Pixels from the start of the thumb to the pointer at the press, so that the thumb does not
  // jump to the pointer.
  int drag_offset = 0;
};

bool vertical(HWND h) { return (style_of(h) & SBS_VERT) != 0; }
int arrow_size(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  int across = vertical(h) ? r.right : r.bottom;
  int along = vertical(h) ? r.bottom : r.right;
  // The arrows are square, but in a short bar each takes at most half the length, so they do not
  // overlap.
  return std::min(across, along / 2);
}
int max_pos(const bar_state& s) {
  // The last position that still shows a full page: 0 to 99 with page 10 gives 90. Pages 0 and 1
  // both give `max`.
  return std::max(s.min, s.max - std::max(0, static_cast<int>(s.page) - 1));
}

// Thumb extent along the bar: [start, end) in client pixels.
void thumb(HWND h, const bar_state& s, int* start, int* end) {
  RECT r;
  GetClientRect(h, &r);
  int along = vertical(h) ? r.bottom : r.right;
  int a = arrow_size(h);
  int track = std::max(0, along - 2 * a);
  int range = s.max - s.min + 1;
  // The thumb is to the track as the page is to the range: page 10 of 100 on a 200-pixel track
  // gives 20 pixels. It gets at least 8, unless the track itself is shorter, and the 64-bit
  // product keeps large ranges from overflowing.
  int len = s.page ? std::max(8, static_cast<int>(track * static_cast<long long>(s.page) / std::max(range, 1)))
                   : std::min(track, a);
  len = std::min(len, track);
  int span = max_pos(s) - s.min;
  // The thumb travels only the track less its own length: with 200, 20 and a span of 90, position
  // 45 lies 180 * 45 / 90 = 90 pixels behind the arrow.
  int at = span > 0 ? static_cast<int>((track - len) * static_cast<long long>(s.pos - s.min) / span) : 0;
  *start = a + at;
  *end = *start + len;
}

void tell(HWND h, WORD code, int pos = 0) {
  HWND parent = GetParent(h);
  // The handle in lParam tells the parent that a control speaks and not its own window scroll bar,
  // for which lParam is null.
  if (parent)
    SendMessageA(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(h));
}

int set_pos(HWND h, bar_state* s, int pos, bool redraw) {
  int old = s->pos;
  s->pos = std::clamp(pos, s->min, max_pos(*s));
  if (redraw) InvalidateRect(h, nullptr, TRUE);
  return old;
}

void paint(HWND h, HDC dc) {
  auto* s = state<bar_state>(h);
  RECT r;
  GetClientRect(h, &r);
  HBRUSH b = control_brush(h, dc, WM_CTLCOLORSCROLLBAR);
  FillRect(dc, &r, b ? b : GetSysColorBrush(COLOR_SCROLLBAR));
  int a = arrow_size(h);
  bool v = vertical(h);
  bool off = !IsWindowEnabled(h);
  RECT first = v ? RECT{0, 0, r.right, a} : RECT{0, 0, a, r.bottom};
  RECT last = v ? RECT{0, r.bottom - a, r.right, r.bottom} : RECT{r.right - a, 0, r.right, r.bottom};
  DrawFrameControl(dc, &first, DFC_SCROLL, (v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | (off ? DFCS_INACTIVE : 0));
  DrawFrameControl(dc, &last, DFC_SCROLL, (v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | (off ? DFCS_INACTIVE : 0));
  // A disabled bar, or one with an empty range, shows its arrows but no thumb.
  if (off || s->max <= s->min) return;
  int t0, t1;
  thumb(h, *s, &t0, &t1);
  RECT t = v ? RECT{0, t0, r.right, t1} : RECT{t0, 0, t1, r.bottom};
  FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
}

void click(HWND h, bar_state* s, POINT p) {
  RECT r;
  GetClientRect(h, &r);
  int at = vertical(h) ? p.y : p.x;
  int along = vertical(h) ? r.bottom : r.right;
  int a = arrow_size(h);
  int t0, t1;
  thumb(h, *s, &t0, &t1);
  // Tested from the ends inwards, so that what is left over is the thumb.
  if (at < a) tell(h, SB_LINEUP);
  else if (at >= along - a) tell(h, SB_LINEDOWN);
  else if (at < t0) tell(h, SB_PAGEUP);
  else if (at >= t1) tell(h, SB_PAGEDOWN);
  else {
    s->dragging = true;
    s->drag_offset = at - t0;
    s->track = s->pos;
    // Capture keeps the moves and the release coming when the pointer leaves the bar. SB_ENDSCROLL
    // waits for that release, hence the early return.
    SetCapture(h);
    return;
  }
  tell(h, SB_ENDSCROLL);
}

int pos_from_thumb(HWND h, const bar_state& s, int thumb_start) {
  RECT r;
  GetClientRect(h, &r);
  int along = vertical(h) ? r.bottom : r.right;
  int a = arrow_size(h);
  int t0, t1;
  thumb(h, s, &t0, &t1);
  // At least 1, because a thumb that fills the track would otherwise make the division below fail.
  int free = std::max(1, along - 2 * a - (t1 - t0));
  int span = max_pos(s) - s.min;
  // The reverse of thumb: with 180 free pixels and a span of 90, a start 90 pixels behind the
  // arrow gives 45 above `min`. The clamp holds a pointer beyond the track at its ends.
  return s.min + static_cast<int>(static_cast<long long>(std::clamp(thumb_start - a, 0, free)) * span / free);
}

}  // namespace

LRESULT CALLBACK scrollbar_proc(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* s = state<bar_state>(h);
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wparam, lparam);
  switch (msg) {
    case WM_NCCREATE:
      attach<bar_state>(h);
      break;
    case WM_NCDESTROY:
      detach<bar_state>(h);
      return DefWindowProcA(h, msg, wparam, lparam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      click(h, s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_MOUSEMOVE:
      if (s->dragging) {
        int at = vertical(h) ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
        s->track = pos_from_thumb(h, *s, at - s->drag_offset);
        tell(h, SB_THUMBTRACK, s->track);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->dragging) {
        s->dragging = false;
        ReleaseCapture();
        // Sends the position of the last move; the point of the release is not looked at.
        tell(h, SB_THUMBPOSITION, s->track);
        tell(h, SB_ENDSCROLL);
      }
      return 0;
    case WM_KEYDOWN: {
      WORD code;
      switch (wparam) {
        // The arrow keys of both directions work, whichever way the bar lies.
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      tell(h, code);
      tell(h, SB_ENDSCROLL);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case SBM_SETPOS:
      return set_pos(h, s, static_cast<int>(wparam), lparam != 0);
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      s->min = static_cast<int>(wparam);
      s->max = static_cast<int>(lparam);
      int old = s->pos;
      // The old position may lie outside the new range, so it goes through the clamp; the answer
      // is the value from before.
      set_pos(h, s, s->pos, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wparam) *reinterpret_cast<int*>(wparam) = s->min;
      if (lparam) *reinterpret_cast<int*>(lparam) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->arrows_disabled = static_cast<UINT>(wparam);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lparam);
      if (!si) return s->pos;
      // The range comes first, since the page limit and the final clamp are computed from it.
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = si->nMax;
      }
      // A page is at most the whole range, so 0 to 99 allows 100.
      if (si->fMask & SIF_PAGE) s->page = std::min<UINT>(si->nPage, static_cast<UINT>(s->max - s->min + 1));
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      set_pos(h, s, s->pos, wparam != 0);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lparam);
      if (!si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      // `track` is current only during a drag; otherwise the tracking position is `pos`.
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->dragging ? s->track : s->pos;
      return TRUE;
    }
    case WM_ERASEBKGND:
    case WM_PAINT:
      return paint_message(h, msg, paint);
  }
  return DefWindowProcA(h, msg, wparam, lparam);
}

}  // namespace hb::ctl
