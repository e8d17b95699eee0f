// Making bitmap objects and copying pixels between surfaces.
#pragma once

#include "gdi/objects.h"

namespace hb::gdi {

HBITMAP new_bitmap(std::unique_ptr<surface> surf, bool dib);
// Pixel copy between any depths: colour to colour as is; mono DDB to colour
// with the given colours for 0 and 1; colour to mono: 1 where the pixel is
// mono_bk (argb), else 0.
struct color_mapping {
  bool src_mono_ddb = false;
  uint32_t mono0 = 0, mono1 = 0xFFFFFF;  // argb for bits 0 and 1 of a mono DDB source
  uint32_t mono_bk = 0xFFFFFF;           // colour that becomes 1 in a mono destination
};
inline uint32_t map_pixel(const surface& src, int x, int y, const surface& dst,
                          const color_mapping& m) {
  if (src.bpp == 1 && m.src_mono_ddb && dst.bpp != 1) return src.get_index(x, y) ? m.mono1 : m.mono0;
  uint32_t v = src.get(x, y);
  if (dst.bpp == 1 && src.bpp != 1) return (v & 0xFFFFFF) == (m.mono_bk & 0xFFFFFF) ? 0xFFFFFFFF : 0xFF000000;
  return v;
}
// Copies the whole of src into dst (same size), converting depth.
void convert_surface(const surface& src, surface& dst, const color_mapping& m);

}  // namespace hb::gdi
