// Reading an icon image's parts with checked bounds, and the 32-bit bitmaps made from them.
#include "icon_bits.h"

#include <cstring>

bool icon_bits::read(const BYTE* data, DWORD size) {
  if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  width = header.biWidth;
  height = header.biHeight / 2;
  bit_count = header.biBitCount;
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return false;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) return false;
  size_t offset = header.biSize < sizeof header ? sizeof header : header.biSize;
  if (bit_count <= 8) {
    colours = reinterpret_cast<const RGBQUAD*>(data + offset);
    offset += (size_t{1} << bit_count) * sizeof(RGBQUAD);
  }
  colour_stride = ((static_cast<size_t>(width) * bit_count + 31) / 32) * 4;
  mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  if (offset + colour_stride * height > size) return false;
  colour_rows = data + offset;
  offset += colour_stride * height;
  mask_rows = offset + mask_stride * height <= size ? data + offset : nullptr;
  return true;
}

int screen_bits_per_pixel() {
  static const int bits = [] {
    HDC screen = GetDC(nullptr);
    int b = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return b;
  }();
  return bits;
}

HBITMAP make_dib32(int width, int height, uint32_t** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  *bits = static_cast<uint32_t*>(pixels);
  return bitmap;
}

bool bitmap_pixels(HBITMAP bitmap, int width, int height, uint32_t* out) {
  BITMAP bm = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (bm.bmWidth == width && bm.bmHeight == height) {
    HDC screen = GetDC(nullptr);
    int lines = GetDIBits(screen, bitmap, 0, height, out, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return lines == height;
  }
  uint32_t* bits = nullptr;
  HBITMAP copy = make_dib32(width, height, &bits);
  if (!copy) return false;
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ old_from = SelectObject(from, bitmap);
  HGDIOBJ old_to = SelectObject(to, copy);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, width, height, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  GdiFlush();
  std::memcpy(out, bits, static_cast<size_t>(width) * height * 4);
  SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(copy);
  return true;
}

