// Pixel storage laid out as DIBs: making, copying and reading or writing pixels.
#include "gdi/surface.h"

#include <cstring>

namespace hb::gdi {

// Gives 2 entries for 1 bit, 16 for 4 bits and 256 for other depths. The order matters, because
// pixels store positions in this table.
std::vector<RGBQUAD> default_palette(int bpp) {
  std::vector<RGBQUAD> pal;
  auto add = [&](int r, int g, int b) {
    pal.push_back(RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0});
  };
  if (bpp == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
    return pal;
  }
  static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                 {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (auto& c : vga) add(c[0], c[1], c[2]);
  if (bpp == 4) return pal;
  // Six levels per channel in steps of 51 reach 0 and 255 exactly. The 216 colours follow the 16
  // above, so the greys begin at entry 232.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
  // The last 24 entries are greys from 8 to 238 in steps of 10.
  while (pal.size() < 256) {
    int v = static_cast<int>((pal.size() - 232) * 10 + 8);
    add(v, v, v);
  }
  return pal;
}

std::unique_ptr<surface> surface::make(int width, int height, int bpp, bool top_down) {
  auto s = std::make_unique<surface>();
  s->width = width;
  s->height = height;
  s->bpp = bpp;
  s->top_down = top_down;
  s->stride = stride_for(width, bpp);
  // byte_size multiplies stride by height, so both must be set first. bits then points into
  // storage, which must not be resized afterwards.
  s->storage.assign(s->byte_size(), 0);
  s->bits = s->storage.data();
  if (bpp <= 8) s->palette = default_palette(bpp);
  return s;
}

std::unique_ptr<surface> surface::clone() const {
  auto s = std::make_unique<surface>();
  s->width = width;
  s->height = height;
  s->top_down = top_down;
  s->bpp = bpp;
  s->stride = stride;
  s->palette = palette;
  // Copies from bits, not storage, because a view leaves its storage empty.
  s->storage.assign(bits, bits + byte_size());
  s->bits = s->storage.data();
  return s;
}

// The pixels are not copied: the caller's memory must outlive the view, and writing through the
// view changes it. Only the colour table is copied.
std::unique_ptr<surface> surface::view(const BITMAPINFO* bmi, const void* bits) {
  if (!bmi || !bits) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return nullptr;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return nullptr;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  auto s = std::make_unique<surface>();
  s->width = h.biWidth;
  s->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  s->top_down = h.biHeight < 0;
  s->bpp = bpp;
  s->stride = stride_for(s->width, bpp);
  s->bits = static_cast<uint8_t*>(const_cast<void*>(bits));
  if (bpp <= 8) {
    // A count of zero means a full table, and a larger count is cut to what the depth can index. A
    // smaller one is kept, so get has to handle indexes past the end.
    size_t n = h.biClrUsed ? h.biClrUsed : (1u << bpp);
    if (n > (1u << bpp)) n = 1u << bpp;
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
    s->palette.assign(colors, colors + n);
  }
  return s;
}

// Coordinates are not checked, so callers must stay inside the surface. The leftmost pixel sits in
// the highest bits: at 1 bit, x = 10 is bit 5 of byte 1.
uint32_t surface::get_index(int x, int y) const {
  const uint8_t* r = row(y);
  switch (bpp) {
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return r[x];
    case 16: return r[x * 2] | (r[x * 2 + 1] << 8);
    case 24: return r[x * 3] | (r[x * 3 + 1] << 8) | (r[x * 3 + 2] << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, r + x * 4, 4);
      return v;
    }
  }
}

// Below 8 bits several pixels share a byte, so only this pixel's bits are replaced. At 1 bit, x =
// 10 uses mask 0x20 in byte 1.
void surface::set_index(int x, int y, uint32_t v) {
  uint8_t* r = row(y);
  switch (bpp) {
    case 1: {
      uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
      r[x >> 3] = (v & 1) ? (r[x >> 3] | m) : (r[x >> 3] & ~m);
      break;
    }
    case 4: {
      uint8_t& b = r[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0xF)) : static_cast<uint8_t>((b & 0x0F) | ((v & 0xF) << 4));
      break;
    }
    case 8: r[x] = static_cast<uint8_t>(v); break;
    case 16:
      r[x * 2] = static_cast<uint8_t>(v);
      r[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
      break;
    case 24:
      r[x * 3] = static_cast<uint8_t>(v);
      r[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
      r[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
      break;
    default: std::memcpy(r + x * 4, &v, 4); break;
  }
}

// Compares squared distances, at most 3 * 255 * 255 = 195075, so the starting value loses to any
// entry. On a tie the lowest index wins, and an empty palette gives 0.
uint32_t surface::nearest_index(uint32_t argb) const {
  int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  uint32_t best = 0;
  int best_d = 1 << 30;
  for (size_t i = 0; i < palette.size() && i < (1u << bpp); ++i) {
    int dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<uint32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t surface::get(int x, int y) const {
  uint32_t v = get_index(x, y);
  switch (bpp) {
    case 32: return v;
    case 24: return v | 0xFF000000u;
    case 16: {
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Repeats the top three bits at the bottom, so that 31 becomes 255 and not 248; 16 becomes
      // 132.
      return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    default: {
      // A view's table can be shorter than its depth allows; indexes beyond it read as opaque
      // black.
      if (v >= palette.size()) return 0xFF000000u;
      const RGBQUAD& q = palette[v];
      return 0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
    }
  }
}

void surface::set(int x, int y, uint32_t argb) {
  switch (bpp) {
    case 32: set_index(x, y, argb); break;
    case 24: set_index(x, y, argb & 0xFFFFFF); break;
    case 16:
      // Keeps the top five bits of each channel: 0xFF8040 becomes 31, 16 and 8.
      set_index(x, y, (((argb >> 19) & 31) << 10) | (((argb >> 11) & 31) << 5) | ((argb >> 3) & 31));
      break;
    // Searches the palette for each pixel written, so filling many pixels this way costs a search
    // apiece.
    default: set_index(x, y, nearest_index(argb)); break;
  }
}

}  // namespace hb::gdi
