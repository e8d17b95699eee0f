// Strings of the program's resources, and icons added to alpha image lists;
// used by the frame, its panes and the start-up.
#pragma once

#include <windows.h>

#include <string>

#include "ui/alpha_image.h"

// String id of the program, read with a buffer of size bytes; empty when missing.
std::string load_string(UINT id, int size);
// Appends an icon to the list; its index, or -1 when its bitmaps cannot be read.
int add_icon(alpha_image_list& list, HICON icon);
// Alpha from a mask value: black opaque, white transparent.
inline unsigned char alpha_from_mask(unsigned char mask) {
  return static_cast<unsigned char>(255 - mask);
}
