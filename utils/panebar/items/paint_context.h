// What a pane's draw operation gets from the container: the off-screen
// buffer, the pane's rectangle on it, the images and the look.
#pragma once

#include <windows.h>

#include "ui/alpha_image.h"

class ExplorerBarInfo;

struct paint_context {
  HDC dc = nullptr;  // the container's 24-bit buffer
  RECT rect{};       // the pane in window coordinates
  const BITMAPINFOHEADER* buffer_info =
      nullptr;  // the buffer's header and bits (the fade reads them)
  const void* buffer_bits = nullptr;
  const alpha_image_list* images = nullptr;  // the caption image list, or null
  ExplorerBarInfo* style = nullptr;
  int keyboard_mode = 0;  // bit 0: focus rectangles wanted
};
