// Adding an icon handle to an alpha_image_list, alpha taken from the icon or its mask.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "icon_bits.h"
#include "ui/alpha_image.h"

int alpha_image_list::add_icon(HICON icon) {
  if (!icon || width <= 0 || height <= 0 || growth_step <= 0 || count < 0) return -1;
  // The grown store is sized in 64 bits before anything is allocated.
  const uint64_t image = uint64_t(width) * uint64_t(height) * 4;
  const uint64_t needed =
      count >= capacity ? uint64_t(growth_step) * ((uint64_t(count) + growth_step) / growth_step)
                        : uint64_t(capacity);
  if (needed * image > max_store_bytes) return -1;

  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return -1;
  std::vector<uint32_t> colour(static_cast<size_t>(width) * height);
  bool ok = info.hbmColor && bitmap_pixels(info.hbmColor, width, height, colour.data());
  if (ok) {
    if (screen_bits_per_pixel() <= 8) {
      for (uint32_t& px : colour) px |= 0xFF000000u;
    } else if (std::none_of(colour.begin(), colour.end(),
                            [](uint32_t px) { return (px >> 24) != 0; })) {
      // No alpha at all: the mask read as grey levels, white meaning transparent.
      std::vector<uint32_t> mask(colour.size(), 0);
      bitmap_pixels(info.hbmMask, width, height, mask.data());
      for (size_t i = 0; i < colour.size(); ++i)
        colour[i] = (colour[i] & 0x00FFFFFFu) | (uint32_t(255 - (mask[i] & 0xFF)) << 24);
    }
    if (count >= capacity) {
      capacity = static_cast<int>(needed);
      pixels.resize(static_cast<size_t>(needed * image));
    }
    std::memcpy(pixels.data() + image_bytes() * count, colour.data(), image_bytes());
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return ok ? count++ : -1;
}
