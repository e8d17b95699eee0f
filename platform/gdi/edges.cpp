// 3-D edges and the frame controls (check boxes, radio buttons, push
// buttons, scroll arrows, caption buttons) drawn in the system colours.
#include "gdi/raster.h"

using namespace hb::gdi;

namespace {

void hline(const draw_target& t, int x0, int x1, int y, COLORREF c) {
  solid_rect(t, RECT{x0, y, x1, y + 1}, argb_from_colorref(c));
}
void vline(const draw_target& t, int x, int y0, int y1, COLORREF c) {
  solid_rect(t, RECT{x, y0, x + 1, y1}, argb_from_colorref(c));
}

// One ring of an edge: light on the top-left, dark on the bottom-right.
void ring(const draw_target& t, RECT& r, COLORREF tl, COLORREF br, UINT flags) {
  if (flags & BF_TOP) hline(t, r.left, r.right, r.top, tl);
  if (flags & BF_LEFT) vline(t, r.left, r.top, r.bottom, tl);
  if (flags & BF_BOTTOM) hline(t, r.left, r.right, r.bottom - 1, br);
  if (flags & BF_RIGHT) vline(t, r.right - 1, r.top, r.bottom, br);
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

}  // namespace

WINBASEAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
  gdi_guard g(lock());
  draw_target t;
  if (!qrc || !make_target(hdc, t)) return FALSE;
  RECT r = t.to_surface(*qrc);
  COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  if (flags & BF_MONO) light = hi = shadow = dark = GetSysColor(COLOR_WINDOWFRAME);
  if (flags & BF_FLAT) {
    light = hi = shadow = dark = GetSysColor(COLOR_BTNSHADOW);
  }
  // Outer ring.
  if (edge & BDR_RAISEDOUTER)
    ring(t, r, (flags & BF_SOFT) ? hi : light, dark, flags);
  else if (edge & BDR_SUNKENOUTER)
    ring(t, r, shadow, hi, flags);
  // Inner ring.
  if (edge & BDR_RAISEDINNER)
    ring(t, r, (flags & BF_SOFT) ? light : hi, shadow, flags);
  else if (edge & BDR_SUNKENINNER)
    ring(t, r, dark, light, flags);
  if (flags & BF_MIDDLE) solid_rect(t, r, argb_from_colorref(GetSysColor(COLOR_BTNFACE)));
  if (flags & BF_ADJUST) {
    POINT o = t.to_surface(0, 0);
    *qrc = RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
  }
  return TRUE;
}

namespace {

void draw_check(const draw_target& t, RECT r, UINT state) {
  // A square box of the smaller side, sunken, with the mark in it.
  int side = std::min(r.right - r.left, r.bottom - r.top);
  RECT b{r.left, r.top + (r.bottom - r.top - side) / 2, r.left + side, r.top + (r.bottom - r.top - side) / 2 + side};
  bool flat = state & (DFCS_FLAT | DFCS_MONO);
  COLORREF face = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
  if (flat) {
    solid_rect(t, b, argb_from_colorref(GetSysColor(COLOR_WINDOWFRAME)));
    RECT in{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
    solid_rect(t, in, argb_from_colorref(face));
  } else {
    RECT in = b;
    ring(t, in, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), BF_RECT);
    ring(t, in, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), BF_RECT);
    solid_rect(t, in, argb_from_colorref(face));
  }
  if (!(state & DFCS_CHECKED)) return;
  COLORREF mark = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOWTEXT);
  // A tick: down-right then up-right, three pixels thick.
  int s = side - 6;
  if (s < 3) s = 3;
  int x0 = b.left + 3, y0 = b.top + 3 + s / 3;
  for (int k = 0; k < s; ++k) {
    int x = x0 + k;
    int y = k < s / 3 ? y0 + k : y0 + s / 3 - (k - s / 3);
    solid_rect(t, RECT{x, y, x + 1, y + 3}, argb_from_colorref(mark));
  }
}

void draw_radio(const draw_target& t, RECT r, UINT state) {
  int side = std::min(r.right - r.left, r.bottom - r.top);
  double c = (side - 1) / 2.0;
  int ox = r.left, oy = r.top + (r.bottom - r.top - side) / 2;
  COLORREF face = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
  COLORREF mark = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOWTEXT);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double dx = x - c, dy = y - c, dist = __builtin_sqrt(dx * dx + dy * dy);
      COLORREF col;
      if (dist > c + 0.5) continue;
      if (dist > c - 0.5)
        col = (dx + dy < 0) ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT);
      else if (dist > c - 1.5)
        col = (dx + dy < 0) ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_3DLIGHT);
      else if ((state & DFCS_CHECKED) && dist <= c / 2.5)
        col = mark;
      else
        col = face;
      if (t.visible(ox + x, oy + y)) t.surf->set(ox + x, oy + y, argb_from_colorref(col));
    }
}

void draw_push(const draw_target& t, RECT r, UINT state) {
  RECT in = r;
  if (state & DFCS_PUSHED) {
    ring(t, in, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), BF_RECT);
    ring(t, in, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT), BF_RECT);
  } else {
    ring(t, in, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), BF_RECT);
    ring(t, in, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), BF_RECT);
  }
  solid_rect(t, in, argb_from_colorref(GetSysColor(COLOR_BTNFACE)));
}

void draw_arrow(const draw_target& t, RECT r, UINT state) {
  draw_push(t, r, state & ~DFCS_CHECKED);
  int w = r.right - r.left, h = r.bottom - r.top;
  int size = std::max(2, std::min(w, h) / 4);
  int cx = r.left + w / 2, cy = r.top + h / 2;
  COLORREF c = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
  UINT kind = state & 0xFF;
  if (kind == DFCS_SCROLLCOMBOBOX) kind = DFCS_SCROLLDOWN;
  for (int k = 0; k < size; ++k) {
    switch (kind) {
      case DFCS_SCROLLUP: solid_rect(t, RECT{cx - k, cy - size / 2 + k, cx + k + 1, cy - size / 2 + k + 1}, argb_from_colorref(c)); break;
      case DFCS_SCROLLDOWN: solid_rect(t, RECT{cx - (size - 1 - k), cy - size / 2 + k, cx + (size - k), cy - size / 2 + k + 1}, argb_from_colorref(c)); break;
      case DFCS_SCROLLLEFT: solid_rect(t, RECT{cx - size / 2 + k, cy - k, cx - size / 2 + k + 1, cy + k + 1}, argb_from_colorref(c)); break;
      case DFCS_SCROLLRIGHT: solid_rect(t, RECT{cx - size / 2 + k, cy - (size - 1 - k), cx - size / 2 + k + 1, cy + (size - k)}, argb_from_colorref(c)); break;
      default: break;
    }
  }
}

// A caption button: a push button with its glyph (the close cross; the
// other kinds keep a plain face), the glyph a pixel down-right when pushed.
void draw_caption_button(const draw_target& t, RECT r, UINT state) {
  draw_push(t, r, state & ~DFCS_CHECKED);
  if ((state & 0xFF) != DFCS_CAPTIONCLOSE) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  int s = std::min(w, h) - 6;
  if (s < 2) return;
  int shift = (state & DFCS_PUSHED) ? 1 : 0;
  int x0 = r.left + (w - (s + 1)) / 2 + shift, y0 = r.top + (h - s) / 2 + shift;
  uint32_t c = argb_from_colorref(GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  for (int k = 0; k < s; ++k) {
    solid_rect(t, RECT{x0 + k, y0 + k, x0 + k + 2, y0 + k + 1}, c);
    solid_rect(t, RECT{x0 + s - 1 - k, y0 + k, x0 + s + 1 - k, y0 + k + 1}, c);
  }
}

}  // namespace

WINBASEAPI BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  gdi_guard g(lock());
  draw_target t;
  if (!rc || !make_target(hdc, t)) return FALSE;
  RECT r = t.to_surface(*rc);
  switch (type) {
    case DFC_BUTTON:
      if (state & DFCS_BUTTONPUSH)
        draw_push(t, r, state);
      else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE))
        draw_radio(t, r, state);
      else
        draw_check(t, r, state);
      return TRUE;
    case DFC_SCROLL: draw_arrow(t, r, state); return TRUE;
    case DFC_CAPTION: draw_caption_button(t, r, state); return TRUE;
    default: return FALSE;
  }
}
