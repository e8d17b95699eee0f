// Blits between DCs: BitBlt and StretchBlt with raster operations and depth
// conversion, transparent and alpha blits, gradients, DIBs to a device,
// scrolling a DC.
#include <cstring>

#include "gdi/bitmaps.h"
#include "gdi/raster.h"

using namespace hb::gdi;

namespace {

// Draws rectangles of pixels, gradients and scrolled areas onto the surface behind a DC. An entry
// point takes the lock, turns its source into a surface and surface coordinates, and gets the
// destination from make_target; the plain and stretching blits then share do_blit, while the
// masked, transparent and alpha ones do their own work. Scaled copies run through stretch, which
// picks or averages a source value and leaves the storing to the caller's function. The raster
// operation is examined first, because one that ignores the source needs no source DC.
bool rop_uses_source(uint8_t r) { return ((r >> 2) & 0x33) != (r & 0x33); }
// The operation code is a truth table whose bit number is pattern * 4 + source * 2 + destination.
// If both halves agree, the pattern has no effect: 0xCC has C and C, so no pattern, while 0xF0 has
// F and 0. The source test compares pairs of bits in the same way.
bool rop_uses_pattern(uint8_t r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }

color_mapping mapping_for(const draw_target& dst, dc_obj* src_dc, const surface& src) {
  color_mapping m;
  bitmap_obj* b = src_dc && src_dc->memory ? bitmap(src_dc->st.bitmap) : nullptr;
  // A mono source whose memory DC holds a DIB section keeps the colours of its own table instead
  // of taking the destination DC's text and background colours.
  m.src_mono_ddb = src.bpp == 1 && (!b || !b->dib);
  m.mono0 = argb_from_colorref(dst.dc->st.text);
  m.mono1 = argb_from_colorref(dst.dc->st.bk);
  // For a mono destination the source DC's background colour decides which pixels become 1;
  // without a source DC it is white.
  m.mono_bk = argb_from_colorref(src_dc ? src_dc->st.bk : 0xFFFFFF);
  return m;
}

// The core of every blit: dest surface rectangle d (may be mirrored by
// negative source size), source rectangle s on src. pixel(sx, sy) reads the
// source; write(dx, dy, value) stores it. Nearest sampling, or box averaging
// for HALFTONE shrinking.
template <class Write>
void stretch(const draw_target& t, RECT d, const surface& src, int sx0, int sy0, int sw, int sh,
             int dw, int dh, const color_mapping& m, bool average, Write write) {
  // Callers pass positive dw and dh or zero, so only the source size can be negative. Zero has to
  // leave here because the sizes are divisors below.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // The clip rectangles must not overlap: a pixel lying in two would be written twice, and an
  // inverting operation would cancel itself.
  for (const RECT& c : t.clip) {
    RECT x = intersect(d, c);
    if (rect_empty(x)) continue;
    for (int dy = x.top; dy < x.bottom; ++dy) {
      // Offsets count from the unclipped rectangle, so clipping hides pixels without shifting the
      // samples of the rest.
      int ry = dy - d.top;
      for (int dx = x.left; dx < x.right; ++dx) {
        int rx = dx - d.left;
        uint32_t v;
        if (sw == dw && sh == dh) {
          int sx = sx0 + rx, sy = sy0 + ry;
          // Destination pixels whose source falls outside the surface are left as they are, here
          // and in the other two sampling branches.
          if (!src.in(sx, sy)) continue;
          v = map_pixel(src, sx, sy, *t.surf, m);
        } else if (average && std::abs(sw) >= dw && std::abs(sh) >= dh) {
          // Neighbouring boxes share their edges, so no source pixel is missed or counted twice:
          // shrinking 10 to 4 gives 0-2, 2-5, 5-7 and 7-10, the end excluded.
          int x0 = sx0 + rx * sw / dw, x1 = sx0 + (rx + 1) * sw / dw;
          int y0 = sy0 + ry * sh / dh, y1 = sy0 + (ry + 1) * sh / dh;
          // A mirrored source walks backwards, so the ends arrive reversed: from 10 with size -10
          // and 4 steps, the first box is 10 to 8.
          if (x1 < x0) std::swap(x0, x1);
          if (y1 < y0) std::swap(y0, y1);
          uint32_t acc[4] = {0, 0, 0, 0}, n = 0;
          for (int yy = y0; yy < std::max(y1, y0 + 1); ++yy)
            for (int xx = x0; xx < std::max(x1, x0 + 1); ++xx) {
              if (!src.in(xx, yy)) continue;
              uint32_t p = map_pixel(src, xx, yy, *t.surf, m);
              for (int k = 0; k < 4; ++k) acc[k] += (p >> (8 * k)) & 0xFF;
              ++n;
            }
          if (!n) continue;
          v = 0;
          // Adding n / 2 rounds each channel to the nearest value: a sum of 7 over 2 pixels gives
          // 4.
          for (int k = 0; k < 4; ++k) v |= ((acc[k] + n / 2) / n) << (8 * k);
        } else {
          // Samples at the centre of each destination pixel. Stretching 2 pixels to 4 reads 0, 0,
          // 1, 1, and shrinking 4 to 2 reads 1 and 3.
          int sx = sx0 + static_cast<int>((static_cast<long long>(2 * rx + 1) * sw) / (2LL * dw));
          int sy = sy0 + static_cast<int>((static_cast<long long>(2 * ry + 1) * sh) / (2LL * dh));
          // A negative size starts one past the right edge, and the division rounds towards zero,
          // so one is taken off: start 2, size -2 and width 4 read 1, 1, 0, 0.
          if (sw < 0) sx -= 1;
          if (sh < 0) sy -= 1;
          if (!src.in(sx, sy)) continue;
          v = map_pixel(src, sx, sy, *t.surf, m);
        }
        write(dx, dy, v);
      }
    }
  }
}

// Common path of the plain, stretched and DIB blits. src_surf may be null only if the operation
// ignores the source, and the source position is already in surface pixels.
BOOL do_blit(HDC hdst, int x, int y, int w, int h, dc_obj* src_dc, const surface* src_surf, int sx,
             int sy, int sw, int sh, DWORD rop, bool allow_stretch) {
  draw_target t;
  if (!make_target(hdst, t)) return FALSE;
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  brush_obj* br = current_brush(t.dc);
  // Operations without a source are fills with the current brush. This must stay ahead of the null
  // check below, or pattern fills would fail.
  if (!rop_uses_source(code)) {
    fill_surface_rect(t, t.to_surface(RECT{x, y, x + w, y + h}), br, code);
    return TRUE;
  }
  if (!src_surf) return FALSE;
  // Destination rectangle; negative sizes mirror.
  if (w < 0) {
    // Moves the origin to the other edge and flips the source too. With x 20, w -10, source 0 and
    // size 10 this gives x 10, w 10, source 10 and size -10, which mirrors. If both sizes were
    // negative, the signs cancel.
    x += w;
    w = -w;
    sx += sw;
    sw = -sw;
  }
  if (h < 0) {
    y += h;
    h = -h;
    sy += sh;
    sh = -sh;
  }
  POINT ds = t.to_surface(x, y);
  RECT d{ds.x, ds.y, ds.x + w, ds.y + h};
  color_mapping m = mapping_for(t, src_dc, *src_surf);
  // Blits within one surface read from a copy so overlapping areas move intact.
  std::unique_ptr<surface> copy;
  const surface* src = src_surf;
  if (src_surf == t.surf) {
    copy = src_surf->clone();
    src = copy.get();
  }
  surface& dst = *t.surf;
  bool halftone = t.dc->st.stretch_mode == HALFTONE;
  if (code == 0xCC && src->bpp == 32 && dst.bpp == 32 && sw == w && sh == h) {
    // Source column 0 lies at d.left - sx. With d.left 10 and sx -3 that is 13, so the three
    // columns before it stay untouched and memcpy never reads ahead of the row. The top byte
    // travels with the colour.
    for (const RECT& c : t.clip) {
      RECT r = intersect(d, c);
      // Keep to the source surface.
      r = intersect(r, RECT{d.left - sx, d.top - sy, d.left - sx + src->width, d.top - sy + src->height});
      if (rect_empty(r)) continue;
      for (int yy = r.top; yy < r.bottom; ++yy)
        std::memcpy(dst.row(yy) + r.left * 4, src->row(yy - d.top + sy) + (r.left - d.left + sx) * 4,
                    static_cast<size_t>(r.right - r.left) * 4);
    }
    return TRUE;
  }
  if (!allow_stretch && (sw != w || sh != h)) return FALSE;
  bool pat = rop_uses_pattern(code);
  stretch(t, d, *src, sx, sy, sw, sh, w, h, m, halftone, [&](int dx, int dy, uint32_t v) {
    if (code == 0xCC) {
      // Between 32 bit surfaces the top byte is kept. Otherwise 0x123456 is stored with a top byte
      // of 0 in a 32 bit destination and of FF in a shallower one.
      dst.set(dx, dy, dst.bpp == 32 && src->bpp == 32 ? v : (v | 0xFF000000u) & (dst.bpp == 32 ? 0xFFFFFF : ~0u));
      return;
    }
    uint32_t p = 0;
    // Where the brush yields no colour the pattern counts as 0, and the operation still runs.
    if (pat && !brush_at(t, br, dx, dy, p)) p = 0;
    dst.set(dx, dy, rop3(code, p & 0xFFFFFF, v & 0xFFFFFF, dst.get(dx, dy) & 0xFFFFFF));
  });
  return TRUE;
}

// Expects x and y in the DC's logical coordinates and replaces them with surface ones. Only the
// point is converted, so widths and heights stay as the caller gave them.
bool source_of(HDC hsrc, dc_obj*& d, surface*& s, int& x, int& y) {
  d = dc(hsrc);
  if (!d) return false;
  draw_target st;
  if (!make_target(hsrc, st)) return false;
  s = st.surf;
  POINT p = st.to_surface(x, y);
  x = p.x;
  y = p.y;
  return true;
}

}  // namespace

WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, DWORD rop) {
  gdi_guard g(lock());
  dc_obj* sd = nullptr;
  surface* ss = nullptr;
  // hsrc is looked up only if the operation reads it, so a pure pattern or constant fill may pass
  // null.
  if (rop_uses_source(static_cast<uint8_t>(rop >> 16)) && !source_of(hsrc, sd, ss, x1, y1)) return FALSE;
  return do_blit(hdc, x, y, cx, cy, sd, ss, x1, y1, cx, cy, rop, false);
}

WINBASEAPI BOOL WINAPI StretchBlt(HDC hdc, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs,
                                  DWORD rop) {
  gdi_guard g(lock());
  dc_obj* sd = nullptr;
  surface* ss = nullptr;
  if (rop_uses_source(static_cast<uint8_t>(rop >> 16)) && !source_of(hsrc, sd, ss, xs, ys)) return FALSE;
  return do_blit(hdc, x, y, w, h, sd, ss, xs, ys, ws, hs, rop, true);
}

WINBASEAPI int WINAPI StretchDIBits(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                                    const VOID* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  gdi_guard g(lock());
  auto src = surface::view(bmi, bits);
  if (!src) return 0;
  // DIB source coordinates count rows from the bottom.
  int top = src->height - ys - hs;
  if (!do_blit(hdc, x, y, w, h, nullptr, src.get(), xs, top, ws, hs, rop, true)) return 0;
  return hs;
}

WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start,
                                        UINT lines, const VOID* bits, const BITMAPINFO* bmi, UINT usage) {
  gdi_guard g(lock());
  auto src = surface::view(bmi, bits);
  if (!src) return 0;
  // DIB rows count from the bottom.
  int top = src->height - ys - static_cast<int>(h);
  if (!do_blit(hdc, x, y, static_cast<int>(w), static_cast<int>(h), nullptr, src.get(), xs, top, static_cast<int>(w),
               static_cast<int>(h), SRCCOPY, false))
    return 0;
  return static_cast<int>(lines ? lines : h);
}

WINBASEAPI BOOL WINAPI MaskBlt(HDC hdc, int x, int y, int w, int h, HDC hsrc, int xs, int ys, HBITMAP hmask,
                               int xm, int ym, DWORD rop) {
  gdi_guard g(lock());
  bitmap_obj* mask = bitmap(hmask);
  // Without a mask only the foreground operation applies; the byte that holds the background one
  // is cleared.
  if (!mask) return BitBlt(hdc, x, y, w, h, hsrc, xs, ys, (rop & 0x00FFFFFF));
  if (mask->surf->bpp != 1) return FALSE;
  draw_target t;
  dc_obj* sd = nullptr;
  surface* ss = nullptr;
  if (!make_target(hdc, t)) return FALSE;
  // The foreground code sits in bits 16 to 23 and the background code in bits 24 to 31. The source
  // is fetched if either of them needs it.
  uint8_t fore = static_cast<uint8_t>(rop >> 16), back = static_cast<uint8_t>(rop >> 24);
  bool need_src = rop_uses_source(fore) || rop_uses_source(back);
  if (need_src && !source_of(hsrc, sd, ss, xs, ys)) return FALSE;
  brush_obj* br = current_brush(t.dc);
  POINT ds = t.to_surface(x, y);
  color_mapping m = ss ? mapping_for(t, sd, *ss) : color_mapping{};
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      int dx = ds.x + xx, dy = ds.y + yy;
      if (!t.visible(dx, dy)) continue;
      // xm and ym are pixels of the mask bitmap itself, with no DC to translate them. Positions
      // outside the mask count as 0 and take the background operation.
      bool on = mask->surf->in(xm + xx, ym + yy) && mask->surf->get_index(xm + xx, ym + yy);
      uint8_t code = on ? fore : back;
      uint32_t s = 0, p = 0;
      if (ss) {
        if (!ss->in(xs + xx, ys + yy)) continue;
        s = map_pixel(*ss, xs + xx, ys + yy, *t.surf, m) & 0xFFFFFF;
      }
      if (rop_uses_pattern(code)) brush_at(t, br, dx, dy, p);
      t.surf->set(dx, dy, rop3(code, p & 0xFFFFFF, s, t.surf->get(dx, dy) & 0xFFFFFF));
    }
  return TRUE;
}

WINBASEAPI BOOL WINAPI TransparentBlt(HDC hdc, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs,
                                      UINT transparent) {
  gdi_guard g(lock());
  draw_target t;
  dc_obj* sd = nullptr;
  surface* ss = nullptr;
  // Unlike StretchBlt, this takes no negative sizes, so nothing is mirrored, and empty ones fail.
  if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return FALSE;
  if (!make_target(hdc, t) || !source_of(hsrc, sd, ss, xs, ys)) return FALSE;
  POINT ds = t.to_surface(x, y);
  RECT d{ds.x, ds.y, ds.x + w, ds.y + h};
  std::unique_ptr<surface> copy;
  const surface* src = ss;
  if (ss == t.surf) {
    copy = ss->clone();
    src = copy.get();
  }
  uint32_t key = argb_from_colorref(transparent) & 0xFFFFFF;
  // The key is compared with the source's own colours, before any mapping.
  color_mapping own;
  // Averaging stays off even in HALFTONE mode: mixing the key colour into its neighbours would
  // give shades that no longer equal the key and would be drawn as a fringe.
  stretch(t, d, *src, xs, ys, ws, hs, w, h, own, false, [&](int dx, int dy, uint32_t v) {
    if ((v & 0xFFFFFF) == key) return;
    t.surf->set(dx, dy, v & 0xFFFFFF);
  });
  return TRUE;
}

WINBASEAPI BOOL WINAPI AlphaBlend(HDC hdc, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs,
                                  BLENDFUNCTION f) {
  gdi_guard g(lock());
  draw_target t;
  dc_obj* sd = nullptr;
  surface* ss = nullptr;
  if (w < 0 || h < 0 || ws < 0 || hs < 0 || f.BlendOp != AC_SRC_OVER) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!make_target(hdc, t) || !source_of(hsrc, sd, ss, xs, ys)) return FALSE;
  // The source rectangle must lie within the source surface.
  if (xs < 0 || ys < 0 || xs + ws > ss->width || ys + hs > ss->height) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Source alpha counts only with the flag set and 32 bits per pixel; otherwise each pixel is
  // taken as opaque and the constant alone sets the strength.
  bool per_pixel = (f.AlphaFormat & AC_SRC_ALPHA) && ss->bpp == 32;
  uint32_t sca = f.SourceConstantAlpha;
  POINT ds = t.to_surface(x, y);
  RECT d{ds.x, ds.y, ds.x + w, ds.y + h};
  color_mapping m = mapping_for(t, sd, *ss);
  std::unique_ptr<surface> copy;
  const surface* src = ss;
  if (ss == t.surf) {
    copy = ss->clone();
    src = copy.get();
  }
  surface& dst = *t.surf;
  auto blend = [&](int dx, int dy, uint32_t v) {
    uint32_t sa = per_pixel ? (v >> 24) : 255;
    // Halving an opaque source with sca 128 gives sa 128. A channel of 200 over 100 then becomes
    // 100 from the source plus 50 kept from the destination, 150 together.
    sa = (sa * sca + 127) / 255;  // effective source alpha
    uint32_t dv = dst.get(dx, dy);
    if (dst.bpp != 32) dv &= 0xFFFFFF;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
      uint32_t sc = (v >> (8 * k)) & 0xFF, dc = (dv >> (8 * k)) & 0xFF;
      if (k == 3 && !per_pixel) sc = 255;
      uint32_t s_scaled = (sc * sca + 127) / 255;  // a premultiplied source scales by the constant only
      uint32_t r = s_scaled + (dc * (255 - sa) + 127) / 255;
      out |= std::min<uint32_t>(r, 255) << (8 * k);
    }
    dst.set(dx, dy, out);
  };
  // No bounds test is needed in these rows, because the source rectangle was checked against the
  // surface above.
  if (ws == w && hs == h && src->bpp == 32 && dst.bpp == 32) {
    // Straight 32-bit rows: the common case of icons and images.
    auto div255 = [](uint32_t x) {
      // Divides by 255 to the nearest whole number using shifts, exact for products of two bytes:
      // 200 * 128 = 25600 gives 100, and 255 * 255 gives 255.
      x += 128;
      return (x + (x >> 8)) >> 8;
    };
    for (const RECT& c : t.clip) {
      RECT r = intersect(d, c);
      for (int dy = r.top; dy < r.bottom; ++dy) {
        const uint8_t* sp = src->row(dy - d.top + ys) + (r.left - d.left + xs) * 4;
        uint8_t* dp = dst.row(dy) + r.left * 4;
        for (int n = r.right - r.left; n > 0; --n, sp += 4, dp += 4) {
          uint32_t a = per_pixel ? sp[3] : 255u;
          if (sca == 255) {
            if (a == 255) {  // opaque: the source as it is
              std::memcpy(dp, sp, 4);
              if (!per_pixel) dp[3] = 255;
              continue;
            }
            // Alpha 0 alone is not enough to skip a pixel: in premultiplied form its colour is
            // still added to the destination, so the three colour bytes must be 0 too.
            if (a == 0 && (sp[0] | sp[1] | sp[2]) == 0) continue;  // fully transparent
          }
          uint32_t sa = sca == 255 ? a : div255(a * sca);
          uint32_t keep = 255 - sa;
          uint32_t s0 = sp[0], s1 = sp[1], s2 = sp[2];
          if (sca != 255) {
            s0 = div255(s0 * sca);
            s1 = div255(s1 * sca);
            s2 = div255(s2 * sca);
          }
          uint32_t v0 = s0 + div255(dp[0] * keep), v1 = s1 + div255(dp[1] * keep), v2 = s2 + div255(dp[2] * keep);
          uint32_t va = sa + div255(dp[3] * keep);
          // A colour larger than its alpha can push the sum past a byte: 200 with alpha 100 over
          // 255 makes 355, which the cast alone would wrap to 99.
          dp[0] = static_cast<uint8_t>(v0 > 255 ? 255 : v0);
          dp[1] = static_cast<uint8_t>(v1 > 255 ? 255 : v1);
          dp[2] = static_cast<uint8_t>(v2 > 255 ? 255 : v2);
          dp[3] = static_cast<uint8_t>(va > 255 ? 255 : va);
        }
      }
    }
    return TRUE;
  }
  stretch(t, d, *src, xs, ys, ws, hs, w, h, m, false, blend);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode) {
  gdi_guard g(lock());
  draw_target t;
  if (!v || !mesh || !make_target(hdc, t)) return FALSE;
  auto colour = [](double r, double g2, double b) {
    // Vertex channels have 16 bits, so 0x8000 becomes 128. The clamp catches interpolated values
    // slightly out of range.
    auto c = [](double x) { return static_cast<uint32_t>(std::clamp(x / 256.0, 0.0, 255.0)); };
    return (c(r) << 16) | (c(g2) << 8) | c(b);
  };
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      // Indices are checked one mesh entry at a time, so entries before a bad one have already
      // been drawn when the call fails.
      if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) return FALSE;
      TRIVERTEX a = v[rects[i].UpperLeft], b = v[rects[i].LowerRight];
      RECT s = t.to_surface(RECT{a.x, a.y, b.x, b.y});
      bool horiz = mode == GRADIENT_FILL_RECT_H;
      // Colours run from the vertex of the smaller coordinate.
      if ((horiz && a.x > b.x) || (!horiz && a.y > b.y)) std::swap(a, b);
      int span = horiz ? s.right - s.left : s.bottom - s.top;
      for (int k = 0; k < span; ++k) {
        // Dividing by span - 1 gives the first and last lines the exact vertex colours: five lines
        // use 0, 0.25, 0.5, 0.75 and 1. A single line takes the first colour and avoids dividing
        // by 0.
        double f = span > 1 ? static_cast<double>(k) / (span - 1) : 0.0;
        uint32_t c = colour(a.Red + (b.Red - a.Red) * f, a.Green + (b.Green - a.Green) * f,
                            a.Blue + (b.Blue - a.Blue) * f);
        RECT line = horiz ? RECT{s.left + k, s.top, s.left + k + 1, s.bottom} : RECT{s.left, s.top + k, s.right, s.top + k + 1};
        solid_rect(t, line, c);
      }
    }
    return TRUE;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* tris = static_cast<GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      if (tris[i].Vertex1 >= nv || tris[i].Vertex2 >= nv || tris[i].Vertex3 >= nv) return FALSE;
      const TRIVERTEX* p[3] = {&v[tris[i].Vertex1], &v[tris[i].Vertex2], &v[tris[i].Vertex3]};
      POINT s[3];
      for (int k = 0; k < 3; ++k) s[k] = t.to_surface(p[k]->x, p[k]->y);
      double den = static_cast<double>(s[1].y - s[2].y) * (s[0].x - s[2].x) + static_cast<double>(s[2].x - s[1].x) * (s[0].y - s[2].y);
      // `den` is twice the signed area. It is 0 when the corners lie on one line; nothing is drawn
      // then, and the weights below never divide by 0.
      if (den == 0) continue;
      band_region area = band_region::polygon(s, 3, ALTERNATE, t.bounds.top, t.bounds.bottom);
      for (const RECT& r : area.rects())
        for (int yy = r.top; yy < r.bottom; ++yy)
          for (int xx = r.left; xx < r.right; ++xx) {
            if (!t.visible(xx, yy)) continue;
            // Weights are taken at the pixel's centre. Each is 1 at its own corner and 0 at the
            // other two, and the three sum to 1, so the colour runs evenly between the corners.
            double px = xx + 0.5, py = yy + 0.5;
            double w0 = ((s[1].y - s[2].y) * (px - s[2].x) + (s[2].x - s[1].x) * (py - s[2].y)) / den;
            double w1 = ((s[2].y - s[0].y) * (px - s[2].x) + (s[0].x - s[2].x) * (py - s[2].y)) / den;
            double w2 = 1 - w0 - w1;
            t.surf->set(xx, yy, colour(p[0]->Red * w0 + p[1]->Red * w1 + p[2]->Red * w2,
                                       p[0]->Green * w0 + p[1]->Green * w1 + p[2]->Green * w2,
                                       p[0]->Blue * w0 + p[1]->Blue * w1 + p[2]->Blue * w2));
          }
    }
    return TRUE;
  }
  return FALSE;
}

// Moves the pixels of a rectangle by (dx, dy) within the DC; reports the
// uncovered area in logical coordinates.
WINBASEAPI BOOL WINAPI ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                                LPRECT update_rect) {
  gdi_guard g(lock());
  draw_target t;
  if (!make_target(hdc, t)) return FALSE;
  RECT area;
  if (scroll) {
    area = *scroll;
  } else {
    GetClipBox(hdc, &area);
  }
  RECT limit = clip ? intersect(*clip, area) : area;
  // With a clip but no scroll rectangle, the clip alone bounds the result and is not cut to the
  // DC's clip box.
  if (clip && !scroll) limit = *clip;
  RECT moved{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
  // Moving rows 0-100 by dy -10 without a clip gives -10 to 90, cut to 0-90. The copy reads from
  // row 10 on, and rows 90-100 are reported as uncovered.
  RECT dest = intersect(moved, limit);
  if (!rect_empty(dest)) {
    int sx = dest.left - dx, sy = dest.top - dy;
    // Source and destination are the same surface, so do_blit reads from a clone and the overlap
    // does not smear.
    BitBlt(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, hdc, sx, sy, SRCCOPY);
  }
  band_region uncovered = band_region::combine(band_region(limit), band_region(dest), RGN_DIFF);
  // Both outputs are optional, and the region is replaced, not added to.
  if (region_obj* r = region(update)) r->rgn = uncovered;
  if (update_rect) *update_rect = uncovered.box();
  return TRUE;
}

// The drawing calls above write their pixels before they return, so there is no queue to empty.
WINBASEAPI BOOL WINAPI GdiFlush(void) { return TRUE; }
