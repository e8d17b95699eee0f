// render_image: the picture's release, placing, drawing and setting from an icon or a bitmap.
#include "render/render_image.h"

// Keeps one picture, a strip or a bitmap, and paints it beneath the node's children. Both setters
// release the old picture first, so they never leave two behind, and a failed load leaves none.
render_image::~render_image() {
  release_image();
}

void render_image::clear() {
  strip.reset();
  if (bitmap) DeleteObject(bitmap);
  bitmap = nullptr;
  image_width = 0;
  image_height = 0;
}

void render_image::draw(HDC dc) {
  if (strip) {
    alpha_image_list::draw(dc, strip.get(), 0, bounds, ALPHA_RIGHT);
  } else if (bitmap) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
           source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  render::draw(dc);
}

// Uses the current picture size, so the picture has to be set first: left 10 and right 0 with a
// width of 21 give right 31.
void render_image::place(const RECT& rect) {
  RECT r = rect;
  if (r.right == 0) r.right = r.left + image_width;
  if (r.bottom == 0) r.bottom = r.top + image_height;
  frame_rect = r;
  bounds = r;
}

void render_image::set_from_icon(HICON icon) {
  release_image();
  ICONINFO info = {};
  if (!icon || !GetIconInfo(icon, &info)) return;
  BITMAP bm = {};
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
    image_width = bm.bmWidth;
    image_height = bm.bmHeight;
  }
  // GetIconInfo creates both bitmaps for its caller, so they are deleted here on every path that
  // follows.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (image_width <= 0 || image_height <= 0) return;
  strip = alpha_image_list::create(image_width, image_height, 1, 1);
  if (strip) strip->add_icon(icon);
}

void render_image::set_bitmap(HBITMAP source) {
  release_image();
  BITMAP bm = {};
  if (!source || !GetObjectA(source, sizeof bm, &bm)) return;
  // Zero sizes keep the source's dimensions. Owning a copy lets clear() delete it without touching
  // the caller's bitmap.
  bitmap = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, 0));
  if (!bitmap) return;
  image_width = bm.bmWidth;
  image_height = bm.bmHeight;
}
