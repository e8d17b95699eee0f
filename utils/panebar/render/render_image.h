// The render node that carries a picture: a one-image alpha_image_list (the
// strip) or a bitmap, both owned. Used by the style images of the side bar.
#pragma once

#include <memory>

#include "render/render.h"
#include "ui/alpha_image.h"

class render_image : public render {
 public:
  int32_t image_width = 0;
  int32_t image_height = 0;
  int32_t frame_index = -1;  // -1 when empty
  std::unique_ptr<alpha_image_list> strip;
  HBITMAP bitmap = nullptr;

  render_image() = default;
  ~render_image() override;

  // release_image: frees the strip and the bitmap, zeroes the size.
  void clear() override;
  int kind() const override { return 4; }
  // The picture (strip image 0 right and top aligned, else the bitmap), then
  // the children.
  void draw(HDC dc) override;
  // A right or bottom of 0 stands for the picture's own width or height.
  void place(const RECT& rect) override;

  void release_image() { clear(); }
  // The icon's colour bitmap size becomes the picture's; the icon becomes
  // the strip's one image. The caller keeps the icon.
  void set_from_icon(HICON icon);
  // A copy of the bitmap becomes the picture, its size the picture's. The
  // caller keeps the bitmap.
  void set_bitmap(HBITMAP source);
};
