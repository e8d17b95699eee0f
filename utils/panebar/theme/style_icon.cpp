// An icon made from a 32-bit bitmap resource of the style library, its mask
// taken from the alpha bytes.
#include "theme/style_library.h"

#include <cstring>
#include <vector>

namespace {

struct pixel_rows {
  int width = 0, height = 0;
  const uint8_t* bits = nullptr;  // bottom-up rows of width * 4 bytes
};

// The resource's header and pixels, checked against the bitmap's own size:
// anything other than a 40-byte header with 32 bits per pixel, that size and
// every pixel row present gives no icon.
bool checked_pixels(HMODULE library, const std::string& number, int width, int height,
                    pixel_rows& out) {
  const std::string name = "#" + std::to_string(style_number(number));
  HRSRC found = FindResourceA(library, name.c_str(), MAKEINTRESOURCEA(2));  // RT_BITMAP
  HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
  const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) return false;
  const size_t size = SizeofResource(library, found);
  BITMAPINFOHEADER header{};
  if (size < sizeof header) return false;
  std::memcpy(&header, data, sizeof header);
  if (header.biSize != 40 || header.biBitCount != 32 || header.biWidth <= 0 ||
      header.biHeight <= 0 || header.biWidth != width || header.biHeight != height)
    return false;
  if (size < 40 + static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
  out = pixel_rows{width, height, data + 40};
  return true;
}

HBITMAP dib_section(int width, int height, int bits, void** pixels) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, pixels,
                          nullptr, 0);
}

}  // namespace

HICON load_style_icon(const std::string& number) {
  HMODULE library = style_library();
  if (!library) return nullptr;
  HBITMAP probe = load_style_bitmap(number);
  if (!probe) return nullptr;
  BITMAP bm{};
  GetObjectA(probe, sizeof bm, &bm);
  DeleteObject(probe);
  pixel_rows rows;
  if (!checked_pixels(library, number, bm.bmWidth, bm.bmHeight, rows)) return nullptr;

  void* colour_bits = nullptr;
  void* mask_bits = nullptr;
  HBITMAP colour = dib_section(rows.width, rows.height, 32, &colour_bits);
  HBITMAP mask = dib_section(rows.width, rows.height, 1, &mask_bits);
  HICON icon = nullptr;
  if (colour && mask && colour_bits && mask_bits) {
    const size_t row_bytes = static_cast<size_t>(rows.width) * 4;
    std::memcpy(colour_bits, rows.bits, row_bytes * rows.height);
    const size_t mask_stride = ((static_cast<size_t>(rows.width) + 31) / 32) * 4;
    auto* m = static_cast<uint8_t*>(mask_bits);
    std::memset(m, 0, mask_stride * rows.height);
    bool any_alpha = false;
    for (size_t i = 0; i < row_bytes * rows.height && !any_alpha; i += 4)
      any_alpha = rows.bits[i + 3] != 0;
    // Without any alpha the mask stays opaque: every pixel shows.
    if (any_alpha)
      for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
          if (rows.bits[y * row_bytes + x * 4 + 3] == 0)
            m[y * mask_stride + x / 8] |= 0x80 >> (x % 8);
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    icon = CreateIconIndirect(&ii);
  }
  if (colour) DeleteObject(colour);
  if (mask) DeleteObject(mask);
  return icon;
}
