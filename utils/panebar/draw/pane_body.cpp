// The body buffer of a pane: made, filled, framed, faded and copied.
#include "draw/pane_body.h"

#include "draw/body_fade.h"

pane_body::pane_body(HDC target, int width, int height, const style_colour& fill,
                     const style_colour& border)
    : width_(width), height_(height) {
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: the fade walks rows in order
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    return;
  }
  bits_ = static_cast<uint8_t*>(bits);
  dc_ = CreateCompatibleDC(target);
  old_ = SelectObject(dc_, bitmap_);
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(fill.colorref());
  FillRect(dc_, &all, brush);
  DeleteObject(brush);
  // The frame's top edge lies one pixel above the body: only the sides and
  // the bottom show.
  RECT frame{0, -1, width, height};
  brush = CreateSolidBrush(border.colorref());
  FrameRect(dc_, &frame, brush);
  DeleteObject(brush);
}

pane_body::~pane_body() {
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

void pane_body::fade(double x, const paint_context& ctx, int at_x, int at_y) {
  if (!ok()) return;
  GdiFlush();
  fade_body(bits_, (width_ * 3 + 3) & ~3, width_, height_, x, ctx.dc, ctx.buffer_info,
            ctx.buffer_bits, at_x, at_y);
}

void pane_body::copy_to(HDC target, int x, int y) const {
  if (ok()) BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}
