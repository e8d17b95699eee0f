// Pixel storage as the platform keeps DIBs: width, signed height (negative
// = rows top-down), 1/4/8/16/24/32 bits per pixel, rows padded to 4 bytes,
// a colour table for 8 bits or fewer. Colours inside the layer are 0xAARRGGBB
// ("argb"), the byte order of a 32-bit pixel in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win/gdi_types.h"

namespace hb::gdi {

inline uint32_t argb_from_colorref(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF colorref_from_argb(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

struct surface {
  surface() = default;
  surface(const surface&) = delete;
  surface& operator=(const surface&) = delete;
  // A copy holding its own pixels (also of a view over caller memory).
  std::unique_ptr<surface> clone() const;
  // A surface over caller memory laid out as a DIB; palette from the header.
  // Null when the header is not one the platform can draw from.
  static std::unique_ptr<surface> view(const BITMAPINFO* bmi, const void* bits);

  int width = 0;
  int height = 0;        // always positive
  bool top_down = false;
  int bpp = 32;
  int stride = 0;
  std::vector<RGBQUAD> palette;  // for bpp <= 8
  uint8_t* bits = nullptr;       // storage.data() unless adopted from a caller
  std::vector<uint8_t> storage;

  static int stride_for(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }
  // A zeroed surface; a default grey-scale/mono palette for low depths.
  static std::unique_ptr<surface> make(int width, int height, int bpp, bool top_down);

  uint8_t* row(int y) { return bits + static_cast<size_t>(top_down ? y : height - 1 - y) * stride; }
  const uint8_t* row(int y) const {
    return bits + static_cast<size_t>(top_down ? y : height - 1 - y) * stride;
  }
  size_t byte_size() const { return static_cast<size_t>(stride) * height; }

  // Reads a pixel as argb (alpha from 32-bit pixels, 0xFF for other depths).
  uint32_t get(int x, int y) const;
  // Writes an argb colour, mapped to the nearest palette entry below 16 bits.
  void set(int x, int y, uint32_t argb);
  // Raw pixel value (palette index for low depths).
  uint32_t get_index(int x, int y) const;
  void set_index(int x, int y, uint32_t v);
  uint32_t nearest_index(uint32_t argb) const;
  bool in(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The default palettes: black/white, the 16 VGA colours, a 256-entry palette
// holding the VGA colours then a 6x6x6 cube and greys.
std::vector<RGBQUAD> default_palette(int bpp);

}  // namespace hb::gdi
