// An icon handle from RT_ICON data, keeping the alpha of 32-bit images.
#include <cstring>

#include "icon_bits.h"
#include "ui/alpha_image.h"

HICON icon_from_resource(const BYTE* data, int width, int height, DWORD size) {
  if (!data || width <= 0 || height <= 0) return nullptr;
  icon_bits icon;
  if (!icon.read(data, size)) return nullptr;
  if (icon.bit_count < 32)
    return CreateIconFromResourceEx(const_cast<BYTE*>(data), size, TRUE, 0x30000, width, height, 0);

  uint32_t* colour = nullptr;
  HBITMAP colour_bitmap = make_dib32(width, height, &colour);
  if (!colour_bitmap) return nullptr;
  // Rows both bottom-up; an image of another size fills what it covers.
  int rows = icon.height < height ? icon.height : height;
  int columns = icon.width < width ? icon.width : width;
  for (int row = 0; row < rows; ++row)
    std::memcpy(colour + static_cast<size_t>(row) * width, icon.colour_rows + row * icon.colour_stride,
                static_cast<size_t>(columns) * 4);

  // A 1-bit mask, colour table black and white, cleared (every pixel opaque).
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } mono = {};
  mono.header.biSize = sizeof(BITMAPINFOHEADER);
  mono.header.biWidth = width;
  mono.header.biHeight = height;
  mono.header.biPlanes = 1;
  mono.header.biBitCount = 1;
  mono.colours[1] = RGBQUAD{255, 255, 255, 0};
  void* mask_pixels = nullptr;
  HBITMAP mask_bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS,
                                         &mask_pixels, nullptr, 0);
  if (!mask_bitmap) {
    DeleteObject(colour_bitmap);
    return nullptr;
  }
  auto* mask = static_cast<BYTE*>(mask_pixels);
  size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  std::memset(mask, 0, mask_stride * height);
  bool any_alpha = false;
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) any_alpha |= (colour[i] >> 24) != 0;
  for (int row = 0; row < rows; ++row)
    for (int x = 0; x < columns; ++x) {
      bool clear = any_alpha ? (colour[static_cast<size_t>(row) * width + x] >> 24) == 0 : icon.transparent(x, row);
      if (clear) mask[row * mask_stride + x / 8] |= 0x80 >> (x % 8);
    }
  GdiFlush();

  ICONINFO info = {TRUE, 0, 0, mask_bitmap, colour_bitmap};
  HICON result = CreateIconIndirect(&info);
  DeleteObject(colour_bitmap);
  DeleteObject(mask_bitmap);
  return result;
}
