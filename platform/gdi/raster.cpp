// Pixel operations under a target's clip: raster operations, brush fills, pen pixels.
#include "gdi/raster.h"

namespace hb::gdi {

// The code is a truth table: bit i gives the result where pattern, source and destination bits
// form i as 4, 2 and 1. The loop joins the terms of the set bits: 0xA0 has bits 5 and 7, which
// give p & ~s & d and p & s & d, together p & d. The cases above the loop are shortcuts with the
// same result for 24-bit inputs.
uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0x33: return ~s & 0xFFFFFF;
    case 0xC0: return p & s;
    case 0xB8: return ((p ^ d) & s) ^ p;  // PSDPxax: pattern where the source is 0
    case 0xE2: return ((p ^ d) & s) ^ d;  // DSPDxax: pattern where the source is 1
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    uint32_t pm = (i & 4) ? p : ~p, sm = (i & 2) ? s : ~s, dm = (i & 1) ? d : ~d;
    r |= pm & sm & dm;
  }
  return r & 0xFFFFFF;
}

uint32_t rop2(int mode, uint32_t p, uint32_t d) {
  if (mode == R2_COPYPEN) return p;
  // R2 modes run from 1 to 16, and mode - 1 is the truth table with the pen as 2 and the
  // destination as 1. R2_XORPEN is 7, so 6 has bits 1 and 2 set: ~p & d or p & ~d.
  int table = (mode - 1) & 0xF;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((table >> i) & 1)) continue;
    uint32_t pm = (i & 2) ? p : ~p, dm = (i & 1) ? d : ~d;
    r |= pm & dm;
  }
  return r & 0xFFFFFF;
}

namespace {
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};
// The remainder of a negative number is negative in C++, so n is added back: -3 with n = 8 gives
// 5. n must be positive.
int wrap(int v, int n) { return ((v % n) + n) % n; }
}  // namespace

bool brush_at(const draw_target& t, const brush_obj* b, int sx, int sy, uint32_t& out) {
  if (!b) return false;
  const dc_state& st = t.dc->st;
  // The pattern is anchored to the DC's origin and brush origin, not to the filled rectangle, so
  // neighbouring fills join without a seam.
  int dx = sx - t.org.x - st.brush_org.x, dy = sy - t.org.y - st.brush_org.y;
  switch (b->style) {
    case BS_SOLID: out = argb_from_colorref(b->color); return true;
    case BS_HATCHED: {
      // One byte per row with the leftmost pixel in the high bit.
      bool on = (kHatch[b->hatch % 6][wrap(dy, 8)] >> (7 - wrap(dx, 8))) & 1;
      if (on) {
        out = argb_from_colorref(b->color);
        return true;
      }
      if (st.bk_mode == TRANSPARENT) return false;
      out = argb_from_colorref(st.bk);
      return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
      const surface& p = *b->pattern;
      if (p.width <= 0 || p.height <= 0) return false;
      int px = wrap(dx, p.width), py = wrap(dy, p.height);
      if (b->pattern_mono) {
        out = argb_from_colorref(p.get_index(px, py) ? st.bk : st.text);
      } else {
        out = p.get(px, py);
      }
      return true;
    }
    default: return false;
  }
}

void solid_rect(const draw_target& t, RECT r, uint32_t argb) {
  surface& s = *t.surf;
  for (const RECT& c : t.clip) {
    RECT x = intersect(r, c);
    if (rect_empty(x)) continue;
    if (s.bpp == 32) {
      // Rows are written directly from x.left to x.right, so the clip has to lie within the
      // surface.
      uint32_t v = argb & 0x00FFFFFF;
      for (int y = x.top; y < x.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.row(y));
        std::fill(row + x.left, row + x.right, v);
      }
    } else {
      for (int y = x.top; y < x.bottom; ++y)
        for (int xx = x.left; xx < x.right; ++xx) s.set(xx, y, argb);
    }
  }
}

void fill_surface_rect(const draw_target& t, RECT r, const brush_obj* b, uint8_t rop) {
  if (!b) return;
  if (b->style == BS_SOLID && rop == 0xF0) {
    solid_rect(t, r, argb_from_colorref(b->color));
    return;
  }
  if (rop == 0xF0 && b->style == BS_NULL) return;
  surface& s = *t.surf;
  // The high nibble holds the results for a pattern bit of 1, the low one for 0. When they are
  // equal, as in 0x55, the brush does not matter, and even a null brush inverts the pixels.
  bool uses_pattern = ((rop >> 4) & 0x0F) != (rop & 0x0F);
  // Clip rectangles must not overlap: with 0x5A a pixel visited twice would get back its old
  // colour.
  for (const RECT& c : t.clip) {
    RECT x = intersect(r, c);
    if (rect_empty(x)) continue;
    for (int y = x.top; y < x.bottom; ++y)
      for (int xx = x.left; xx < x.right; ++xx) {
        uint32_t p = 0;
        // Where the brush has no colour, the pixel keeps what it had.
        if (uses_pattern && !brush_at(t, b, xx, y, p)) continue;
        uint32_t d = s.get(xx, y) & 0xFFFFFF;
        s.set(xx, y, rop3(rop, p & 0xFFFFFF, 0, d));
      }
  }
}

void fill_device_region(const draw_target& t, const band_region& rgn, const brush_obj* b,
                        uint8_t rop) {
  // Each rectangle is a copy, so moving it to surface coordinates leaves the region unchanged.
  for (RECT r : rgn.rects()) {
    r.left += t.org.x;
    r.right += t.org.x;
    r.top += t.org.y;
    r.bottom += t.org.y;
    fill_surface_rect(t, r, b, rop);
  }
}

void plot(const draw_target& t, int sx, int sy, uint32_t argb) {
  if (!t.visible(sx, sy)) return;
  int mode = t.dc->st.rop2;
  if (mode == R2_COPYPEN) {
    t.surf->set(sx, sy, argb & 0xFFFFFF);
    return;
  }
  // Returns before the read, as the mode leaves the destination alone.
  if (mode == R2_NOP) return;
  uint32_t d = t.surf->get(sx, sy) & 0xFFFFFF;
  t.surf->set(sx, sy, rop2(mode, argb & 0xFFFFFF, d));
}

}  // namespace hb::gdi
