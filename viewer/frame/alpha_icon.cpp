// Program strings and icon handles added to alpha image lists.
#include <cstring>
#include <vector>

#include "frame/viewer_strings.h"

// Loads strings from the program's resources and turns icons into 32-bit pixels with alpha for an
// alpha_image_list. load_string counts the end mark within size, so 256 yields at most 255
// characters; a missing string or a size of zero or less gives an empty one. add_icon draws the
// icon's colour bitmap at the list's size through draw_into_dib, copies it into the next slot and,
// where alpha is lacking, derives it from the mask drawn the same way. It returns the slot's index
// or -1, and the icon stays with the caller.
std::string load_string(UINT id, int size) {
  if (size <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer.data(), size);
  return n > 0 ? std::string(buffer.data()) : std::string();
}

namespace {

// A 32-bit bottom-up DIB section of the list's size with the bitmap drawn in.
HBITMAP draw_into_dib(HDC screen, HBITMAP source, int width, int height, int bits, void** pixels) {
  // BITMAPINFO declares a single colour entry, so the buffer makes room for the 256 that an 8-bit
  // bitmap needs.
  std::vector<unsigned char> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  // With a grey ramp as palette, each byte of the result is a brightness: a black mask pixel
  // becomes 0 and a white one 255.
  if (bits == 8) {
    info->bmiHeader.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
      auto v = static_cast<BYTE>(i);
      info->bmiColors[i] = RGBQUAD{v, v, v, 0};
    }
  }
  HBITMAP dib = CreateDIBSection(screen, info, DIB_RGB_COLORS, pixels, nullptr, 0);
  if (!dib || !*pixels) return dib;
  BITMAP source_info{};
  GetObjectA(source, sizeof source_info, &source_info);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HGDIOBJ old_from = SelectObject(from, source), old_to = SelectObject(to, dib);
  if (source_info.bmWidth == width && source_info.bmHeight == height)
    BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
  else
    StretchBlt(to, 0, 0, width, height, from, 0, 0, source_info.bmWidth, source_info.bmHeight,
               SRCCOPY);
  // The bitmaps are taken out of the contexts before these are deleted, which leaves the caller
  // free to use and delete them.
  SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  return dib;
}

}  // namespace

int add_icon(alpha_image_list& list, HICON icon) {
  ICONINFO icon_info{};
  // GetIconInfo creates copies of both bitmaps, which is why they are deleted at the end.
  if (!icon || !GetIconInfo(icon, &icon_info)) return -1;
  HDC screen = GetDC(nullptr);
  void* colour_bits = nullptr;
  HBITMAP colour = icon_info.hbmColor ? draw_into_dib(screen, icon_info.hbmColor, list.width,
                                                      list.height, 32, &colour_bits)
                                      : nullptr;
  int index = -1;
  if (colour && colour_bits) {
    if (list.count >= list.capacity) {
      const int step = list.growth_step > 0 ? list.growth_step : 1;
      // Gives the next multiple of step above count: with 4 images and a step of 4, (4 / 4 + 1) *
      // 4 makes 8.
      list.capacity = (list.count / step + 1) * step;
      list.pixels.resize(list.image_bytes() * static_cast<size_t>(list.capacity));
    }
    // Computed after the resize, because that may move the pixel buffer.
    unsigned char* slot = list.pixels.data() + list.image_bytes() * static_cast<size_t>(list.count);
    std::memcpy(slot, colour_bits, list.image_bytes());
    bool no_alpha = true;
    // The fourth byte of each pixel is its alpha. If it is zero throughout, the icon would be
    // invisible, so the mask supplies it.
    for (size_t i = 3; i < list.image_bytes(); i += 4) no_alpha = no_alpha && slot[i] == 0;
    if (GetDeviceCaps(screen, BITSPIXEL) < 9 || no_alpha) {
      void* mask_bits = nullptr;
      HBITMAP mask =
          draw_into_dib(screen, icon_info.hbmMask, list.width, list.height, 8, &mask_bits);
      if (mask && mask_bits) {
        // Rows of an 8-bit DIB are padded to four bytes, so a width of 17 takes 20 bytes and one
        // of 16 takes 16; rows of 32-bit pixels need no padding.
        const int stride = (list.width + 3) & ~3;
        auto* rows = static_cast<unsigned char*>(mask_bits);
        for (int y = 0; y < list.height; ++y)
          for (int x = 0; x < list.width; ++x)
            slot[(static_cast<size_t>(y) * list.width + x) * 4 + 3] =
                alpha_from_mask(rows[y * stride + x]);
      }
      if (mask) DeleteObject(mask);
    }
    index = list.count++;
  }
  if (colour) DeleteObject(colour);
  ReleaseDC(nullptr, screen);
  if (icon_info.hbmColor) DeleteObject(icon_info.hbmColor);
  if (icon_info.hbmMask) DeleteObject(icon_info.hbmMask);
  return index;
}
