// Shared pieces of the side bar's tests: a 24-bit buffer like the
// container's, the style object with the built-in look, mark lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <hb_pictures.h>
#include <windows.h>

#include "draw/draw_manager.h"
#include "style/explorer_bar_info.h"

namespace pbtest {

// A 24-bit bottom-up DIB section in a memory DC, filled with one colour, in
// transparent background mode as the container leaves its buffer.
class buffer {
 public:
  buffer(int width, int height, COLORREF fill = RGB(255, 255, 255))
      : width_(width), height_(height) {
    info_.biSize = sizeof info_;
    info_.biWidth = width;
    info_.biHeight = height;
    info_.biPlanes = 1;
    info_.biBitCount = 24;
    info_.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info_), DIB_RGB_COLORS, &bits_,
                               nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    SetBkMode(dc_, TRANSPARENT);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  ~buffer() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  const BITMAPINFOHEADER* info() const { return &info_; }
  const void* bits() const { return bits_; }
  COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }

  // A paint context for a pane at rect on this buffer.
  paint_context context(const RECT& rect, ExplorerBarInfo* style,
                        const alpha_image_list* images = nullptr, int keyboard = 0) const {
    return paint_context{dc_, rect, &info_, bits_, images, style, keyboard};
  }

  hbtest::picture picture() const {
    GdiFlush();
    hbtest::picture p(width_, height_);
    const size_t stride = (static_cast<size_t>(width_) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < height_; ++y) {
      const auto* row = static_cast<const unsigned char*>(bits_) + (height_ - 1 - y) * stride;
      for (int x = 0; x < width_; ++x)
        p.set_pixel(x, y, RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return p;
  }

 private:
  int width_, height_;
  BITMAPINFOHEADER info_{};
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// The style object with the built-in look, its arrows from this program.
inline std::unique_ptr<ExplorerBarInfo> builtin_style() {
  set_panebar_resources(GetModuleHandleA(nullptr));
  auto style = std::make_unique<ExplorerBarInfo>();
  style->reset_defaults();
  return style;
}

// Two 16 x 16 images: unchecked (an open square) and checked (a filled one),
// in the colour given.
inline std::unique_ptr<alpha_image_list> mark_list(COLORREF colour, bool round) {
  auto list = alpha_image_list::create(16, 16, 2, 1);
  list->count = 2;
  for (int i = 0; i < 2; ++i) {
    unsigned char* px = list->pixels.data() + list->image_bytes() * i;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x, px += 4) {
        const int dx = x - 8, dy = y - 8;
        const bool inside = round ? dx * dx + dy * dy < 42 : (x >= 2 && x < 14 && y >= 2 && y < 14);
        const bool edge =
            round ? dx * dx + dy * dy >= 25 : (x == 2 || x == 13 || y == 2 || y == 13);
        const bool on = inside && (edge || i == 1);
        px[0] = GetBValue(colour), px[1] = GetGValue(colour), px[2] = GetRValue(colour);
        px[3] = on ? 255 : 0;
      }
  }
  return list;
}

// A list of count 16 x 16 images, image i filled with colours[i].
inline std::unique_ptr<alpha_image_list> solid_list(std::initializer_list<COLORREF> colours,
                                                    int size = 16) {
  auto list = alpha_image_list::create(size, size, static_cast<int>(colours.size()), 1);
  list->count = static_cast<int>(colours.size());
  unsigned char* px = list->pixels.data();
  for (COLORREF c : colours)
    for (int i = 0; i < size * size; ++i, px += 4) {
      const int x = i % size, y = i / size;
      // A one-pixel transparent border shows the blending.
      const bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      px[0] = GetBValue(c), px[1] = GetGValue(c), px[2] = GetRValue(c), px[3] = border ? 0 : 255;
    }
  return list;
}

}  // namespace pbtest
