// Blending images with per-pixel alpha onto a device context.
#include <algorithm>
#include <cstring>
#include <vector>

#include "icon_bits.h"
#include "ui/alpha_image.h"

namespace {

struct placement {
  int x, y;    // where the image goes
  int w, h;    // the image's own size (and the background copied)
  int dw, dh;  // the size drawn: half when the rectangle is too small
};

placement place(const RECT& rect, int w, int h, UINT flags) {
  placement p{0, 0, w, h, w, h};
  int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  if (rw < w || rh < h) {
    p.dw = w / 2;
    p.dh = h / 2;
  }
  switch (flags & 3) {
    case 1: p.x = rect.right - p.dw; break;
    case 2: p.x = rect.left + (rw - p.dw) / 2; break;
    default: p.x = rect.left; break;
  }
  switch (flags & 0xC) {
    case 4: p.y = rect.bottom - p.dh; break;
    case 8: p.y = rect.top + (rh - p.dh) / 2; break;
    default: p.y = rect.top; break;
  }
  return p;
}

// Copies the background under the image into a 24-bit bottom-up bitmap, lets
// blend_row mix each row into it and copies the result back (stretched to the
// drawn size). False when the bitmap cannot be made.
template <typename BlendRow>
bool blend_onto(HDC dc, const placement& p, BlendRow blend_row) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = p.w;
  info.bmiHeader.biHeight = p.h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP background = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!background || !bits) {
    if (background) DeleteObject(background);
    return false;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, background);
  BitBlt(mem, 0, 0, p.w, p.h, dc, p.x, p.y, SRCCOPY);
  GdiFlush();
  size_t stride = (static_cast<size_t>(p.w) * 3 + 3) & ~size_t{3};
  for (int row = 0; row < p.h; ++row) blend_row(row, static_cast<unsigned char*>(bits) + row * stride);
  if (p.dw == p.w && p.dh == p.h) {
    BitBlt(dc, p.x, p.y, p.w, p.h, mem, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, p.x, p.y, p.dw, p.dh, mem, 0, 0, p.w, p.h, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(background);
  return true;
}

int clamp_byte(int v) { return std::clamp(v, 0, 255); }

}  // namespace

void alpha_image_list::draw(HDC dc, const alpha_image_list* list, int index, const RECT& rect, UINT flags) {
  // An index outside the list draws nothing rather than reading past it.
  if (!list || index < 0 || index >= list->count || list->width <= 0 || list->height <= 0) return;
  placement p = place(rect, list->width, list->height, flags);
  const unsigned char* image = list->image(index);
  blend_onto(dc, p, [&](int row, unsigned char* bg) {
    const unsigned char* px = image + static_cast<size_t>(row) * p.w * 4;
    for (int x = 0; x < p.w; ++x, px += 4, bg += 3) {
      int c[3] = {px[0], px[1], px[2]};
      int a = px[3];
      if (flags & ALPHA_GREY) c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 6 + 128;
      if (flags & ALPHA_PALE) {
        int g = ((c[0] + c[1] + c[2]) / 6 + 128) * 2;
        for (int& v : c) v = (v + g) / 3;
      } else if (flags & ALPHA_CONTRAST) {
        for (int& v : c) v = (3 * v - 384) / 2 + 128;
      }
      for (int i = 0; i < 3; ++i) bg[i] = static_cast<unsigned char>(clamp_byte((bg[i] * (255 - a) + c[i] * a) / 255));
    }
  });
}

int draw_icon_alpha(HDC dc, HICON icon, const RECT& rect, UINT flags) {
  ICONINFO info = {};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bm = {};
  int result = 0;
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
    int w = bm.bmWidth, h = bm.bmHeight;
    std::vector<uint32_t> colour(static_cast<size_t>(w) * h), mask(colour.size());
    if (bitmap_pixels(info.hbmColor, w, h, colour.data()) && bitmap_pixels(info.hbmMask, w, h, mask.data())) {
      bool any_alpha = std::any_of(colour.begin(), colour.end(), [](uint32_t px) { return (px >> 24) != 0; });
      placement p = place(rect, w, h, flags);
      bool drawn = blend_onto(dc, p, [&](int row, unsigned char* bg) {
        for (int x = 0; x < w; ++x, bg += 3) {
          uint32_t px = colour[static_cast<size_t>(row) * w + x];
          int a = any_alpha ? int(px >> 24) : ((mask[static_cast<size_t>(row) * w + x] & 0xFF) == 0 ? 255 : 0);
          int c[3] = {int(px & 0xFF), int((px >> 8) & 0xFF), int((px >> 16) & 0xFF)};
          if (flags & ALPHA_GREY)
            c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 6 + 128;
          else if (flags & ALPHA_CONTRAST)
            for (int& v : c) v = (3 * v - 384) / 2 + 128;
          for (int i = 0; i < 3; ++i)
            bg[i] = static_cast<unsigned char>(clamp_byte((bg[i] * (255 - a) + c[i] * a) / 256));
        }
      });
      result = drawn ? 1 : 0;
    }
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return result;
}
