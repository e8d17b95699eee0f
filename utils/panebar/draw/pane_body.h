// A pane's body being painted: a 24-bit DIB section of the body's size in a
// memory DC, filled and framed, faded and copied to the buffer at the end.
#pragma once

#include <cstdint>

#include "items/paint_context.h"
#include "style/style_values.h"

class pane_body {
 public:
  pane_body(HDC target, int width, int height, const style_colour& fill,
            const style_colour& border);
  ~pane_body();
  pane_body(const pane_body&) = delete;
  pane_body& operator=(const pane_body&) = delete;

  bool ok() const { return dc_ != nullptr; }
  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Moves the body's pixels towards the buffer's under (at_x, at_y) by x.
  void fade(double x, const paint_context& ctx, int at_x, int at_y);
  void copy_to(HDC target, int x, int y) const;

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint8_t* bits_ = nullptr;
};
