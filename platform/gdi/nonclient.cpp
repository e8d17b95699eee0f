// The default frame of a window (borders, caption with its icon, title and
// close button, client edges, scroll bar tracks) drawn on its surface before
// each paint, so pictures show windows as the platform would frame them. The menu bar
// area is left to the menu's own drawing.
#include <cstring>
#include <utility>
#include <vector>

#include "gdi/caption_layout.h"
#include "gdi/raster.h"
#include "gdi/scroll_thumb.h"
#include "gdi/text.h"
#include "gdi/window_services.h"
#include "gdi/window_surfaces.h"

namespace hb::gdi {
namespace {

// The window's icon in its place, or for a window without one the
// platform's plain application picture: a small white window with a title strip.
void draw_caption_icon(HDC hdc, const draw_target& t, RECT at, HICON icon) {
  if (rect_empty(at)) return;
  if (icon) {
    DrawIconEx(hdc, at.left, at.top, icon, at.right - at.left, at.bottom - at.top, 0, nullptr, DI_NORMAL);
    return;
  }
  RECT body{at.left + 1, at.top + 2, at.right - 1, at.bottom - 2};
  solid_rect(t, body, argb_from_colorref(GetSysColor(COLOR_WINDOWFRAME)));
  solid_rect(t, RECT{body.left + 1, body.top + 1, body.right - 1, body.bottom - 1},
             argb_from_colorref(GetSysColor(COLOR_WINDOW)));
  solid_rect(t, RECT{body.left + 1, body.top + 1, body.right - 1, body.top + 4}, argb_from_colorref(RGB(0, 0, 128)));
}

// A scroll bar's state, read before drawing takes its lock; none without a range.
SCROLLINFO scroll_info(HWND hwnd, int which) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!wm().GetScrollInfo || !wm().GetScrollInfo(hwnd, which, &si)) si.nMin = si.nMax = 0;
  return si;
}

// The thumb a bar shows; size 0 when it shows none.
thumb_place shown_thumb(const SCROLLINFO& si, int length, int arrow) {
  // A bar kept with nothing to scroll (SIF_DISABLENOSCROLL) shows no thumb.
  if (si.nMax <= si.nMin || static_cast<long long>(si.nPage) >= static_cast<long long>(si.nMax) - si.nMin + 1) return {};
  thumb_place place = scroll_thumb(si, length, arrow);
  if (place.size <= 0) return {};
  place.span = 0;  // not part of the picture
  return place;
}

// A scroll bar's thumb, a raised button where its position puts it.
void draw_thumb(HDC hdc, const SCROLLINFO& si, bool vertical, const RECT& bar, int arrow) {
  const thumb_place place = shown_thumb(si, vertical ? bar.bottom - bar.top : bar.right - bar.left, arrow);
  if (place.size <= 0) return;
  RECT thumb = vertical ? RECT{bar.left, bar.top + place.start, bar.right, bar.top + place.start + place.size}
                        : RECT{bar.left + place.start, bar.top, bar.left + place.start + place.size, bar.bottom};
  FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT);
}

// The frame's rings between the window's edge and its client area.
struct frame_insets {
  int edge;   // the client edge's lines
  int stat;   // the static edge's line
  int outer;  // the outer frame's rings
};

frame_insets frame_insets_of(DWORD ex, const RECT& client) {
  frame_insets in{(ex & WS_EX_CLIENTEDGE) ? 2 : 0, (ex & WS_EX_STATICEDGE) ? 1 : 0, 0};
  in.outer = std::max<int>(0, client.left - in.edge - in.stat);
  return in;
}

}  // namespace

bool scroll_bar_drawn_alike(HWND hwnd, int which, const SCROLLINFO& before, const SCROLLINFO& after) {
  if (!wm().GetWindowLongPtrA) return false;
  const window_rects geo = window_geometry(hwnd);
  if (!geo.ok) return false;
  const RECT c = geo.client;
  const frame_insets in = frame_insets_of(static_cast<DWORD>(wm().GetWindowLongPtrA(hwnd, GWL_EXSTYLE)), c);
  const int w = geo.window.right - geo.window.left, h = geo.window.bottom - geo.window.top;
  const bool vertical = which == SB_VERT;
  // Laid out as paint_nonclient lays the bar out: its thickness is an arrow's length.
  const int arrow = vertical ? w - in.outer - in.edge - in.stat - c.right : h - in.outer - in.edge - in.stat - c.bottom;
  if (arrow <= 0) return true;  // no room for the bar: nothing of it shows either way
  const int length = vertical ? c.bottom - c.top : c.right - c.left;
  const thumb_place a = shown_thumb(before, length, arrow), b = shown_thumb(after, length, arrow);
  return a.start == b.start && a.size == b.size;
}

void paint_nonclient(HWND hwnd, const window_rects& geo) {
  if (!wm().GetWindowLongPtrA) return;
  RECT c = geo.client;
  int w = geo.window.right - geo.window.left, h = geo.window.bottom - geo.window.top;
  if (c.left == 0 && c.top == 0 && c.right == w && c.bottom == h) return;  // no frame
  DWORD style = static_cast<DWORD>(wm().GetWindowLongPtrA(hwnd, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(wm().GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
  char title[256] = {};
  if ((style & WS_CAPTION) == WS_CAPTION && wm().GetWindowTextA) wm().GetWindowTextA(hwnd, title, sizeof title);
  int caption_h = wm().GetSystemMetrics ? wm().GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION) : 0;
  if (caption_h <= 0) caption_h = 20;

  const SCROLLINFO vbar = (style & WS_VSCROLL) ? scroll_info(hwnd, SB_VERT) : SCROLLINFO{};
  const SCROLLINFO hbar = (style & WS_HSCROLL) ? scroll_info(hwnd, SB_HORZ) : SCROLLINFO{};

  // The frame's DC leaves the client area out: the frame never draws there,
  // and a presenter then pushes only the frame.
  HRGN inside = CreateRectRgn(c.left, c.top, c.right, c.bottom);
  HDC hdc = GetDCEx(hwnd, inside, DCX_WINDOW | DCX_EXCLUDERGN);
  DeleteObject(inside);
  if (!hdc) return;
  // A top-level window's menu bar lies between the caption and the client
  // edge: the caption ends above it.
  int menu_h = !(style & WS_CHILD) && wm().GetWindowLongPtrA(hwnd, GWLP_ID) && wm().GetSystemMetrics
                   ? wm().GetSystemMetrics(SM_CYMENU)
                   : 0;
  {
    gdi_guard g(lock());
    draw_target t;
    if (make_target(hdc, t)) {
      const frame_insets in = frame_insets_of(ex, c);
      const int edge = in.edge, stat = in.stat, outer = in.outer;
      RECT all{0, 0, w, h};
      // Outer frame.
      if (outer >= 2) {
        RECT ring = all;
        for (int k = 0; k < outer; ++k) {
          COLORREF tl = k == 0 ? GetSysColor(COLOR_3DLIGHT) : k == 1 ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
          COLORREF br = k == 0 ? GetSysColor(COLOR_3DDKSHADOW) : k == 1 ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNFACE);
          solid_rect(t, RECT{ring.left, ring.top, ring.right, ring.top + 1}, argb_from_colorref(tl));
          solid_rect(t, RECT{ring.left, ring.top, ring.left + 1, ring.bottom}, argb_from_colorref(tl));
          solid_rect(t, RECT{ring.left, ring.bottom - 1, ring.right, ring.bottom}, argb_from_colorref(br));
          solid_rect(t, RECT{ring.right - 1, ring.top, ring.right, ring.bottom}, argb_from_colorref(br));
          ++ring.left, ++ring.top, --ring.right, --ring.bottom;
        }
      } else if (outer == 1) {
        uint32_t f = argb_from_colorref(GetSysColor(COLOR_WINDOWFRAME));
        solid_rect(t, RECT{0, 0, w, 1}, f);
        solid_rect(t, RECT{0, h - 1, w, h}, f);
        solid_rect(t, RECT{0, 0, 1, h}, f);
        solid_rect(t, RECT{w - 1, 0, w, h}, f);
      }
      // Caption with the title.
      RECT cap{outer, outer, w - outer, std::min<int>(outer + caption_h, c.top - edge - stat - menu_h)};
      if ((style & WS_CAPTION) == WS_CAPTION && cap.bottom > cap.top) {
        solid_rect(t, RECT{cap.left, cap.bottom - 1, cap.right, cap.bottom}, argb_from_colorref(GetSysColor(COLOR_BTNFACE)));
        solid_rect(t, RECT{cap.left, cap.top, cap.right, cap.bottom - 1}, argb_from_colorref(GetSysColor(COLOR_ACTIVECAPTION)));
        HICON icon = wm().caption_icon ? wm().caption_icon(hwnd) : nullptr;
        const caption_parts parts = caption_layout(style, ex, cap, icon != nullptr);
        draw_caption_icon(hdc, t, parts.icon, icon);
        if (!rect_empty(parts.close)) {
          RECT close = parts.close;
          DrawFrameControl(hdc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
        LOGFONTA lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "Segoe UI");
        sized_face& f = face_for(lf);
        COLORREF saved = t.dc->st.text;
        t.dc->st.text = GetSysColor(COLOR_CAPTIONTEXT);
        std::u32string text = decode_utf8(title, static_cast<int>(std::strlen(title)));
        int top = cap.top + (cap.bottom - 1 - cap.top - f.height) / 2;
        RECT clip{parts.title_left, cap.top, parts.title_right, cap.bottom};
        draw_run(t, f, parts.title_left, top, text, nullptr, nullptr, &clip);
        t.dc->st.text = saved;
      }
      // Client and static edges round the client area and its scroll bars.
      RECT inner{c.left - edge - stat, c.top - edge - stat, w - outer, h - outer};
      // The static edge is one sunken line; the client edge two, inside it.
      RECT e = inner;
      uint32_t sh = argb_from_colorref(GetSysColor(COLOR_BTNSHADOW)), hi = argb_from_colorref(GetSysColor(COLOR_BTNHIGHLIGHT));
      uint32_t dk = argb_from_colorref(GetSysColor(COLOR_3DDKSHADOW)), li = argb_from_colorref(GetSysColor(COLOR_3DLIGHT));
      std::vector<std::pair<uint32_t, uint32_t>> lines;
      if (stat) lines.emplace_back(sh, hi);
      if (edge) lines.insert(lines.end(), {{sh, hi}, {dk, li}});
      for (auto [a, b] : lines) {
        solid_rect(t, RECT{e.left, e.top, e.right, e.top + 1}, a);
        solid_rect(t, RECT{e.left, e.top, e.left + 1, e.bottom}, a);
        solid_rect(t, RECT{e.left, e.bottom - 1, e.right, e.bottom}, b);
        solid_rect(t, RECT{e.right - 1, e.top, e.right, e.bottom}, b);
        ++e.left, ++e.top, --e.right, --e.bottom;
      }
      // Scroll bar tracks with their arrow buttons.
      RECT in2{c.left, c.top, inner.right - edge - stat, inner.bottom - edge - stat};
      if ((style & WS_VSCROLL) && in2.right > c.right) {
        RECT bar{c.right, c.top, in2.right, c.bottom};
        solid_rect(t, bar, argb_from_colorref(GetSysColor(COLOR_SCROLLBAR)));
        int s = bar.right - bar.left;
        RECT up{bar.left, bar.top, bar.right, bar.top + s}, down{bar.left, bar.bottom - s, bar.right, bar.bottom};
        DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
        draw_thumb(hdc, vbar, true, bar, s);
      }
      if ((style & WS_HSCROLL) && in2.bottom > c.bottom) {
        RECT bar{c.left, c.bottom, c.right, in2.bottom};
        solid_rect(t, bar, argb_from_colorref(GetSysColor(COLOR_SCROLLBAR)));
        int s = bar.bottom - bar.top;
        RECT left{bar.left, bar.top, bar.left + s, bar.bottom}, right{bar.right - s, bar.top, bar.right, bar.bottom};
        DrawFrameControl(hdc, &left, DFC_SCROLL, DFCS_SCROLLLEFT);
        DrawFrameControl(hdc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT);
        draw_thumb(hdc, hbar, false, bar, s);
        if (style & WS_VSCROLL)
          solid_rect(t, RECT{c.right, c.bottom, in2.right, in2.bottom}, argb_from_colorref(GetSysColor(COLOR_BTNFACE)));
      }
    }
  }
  ReleaseDC(hwnd, hdc);
}

}  // namespace hb::gdi
