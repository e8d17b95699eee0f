// Emptying a style image.
#include "style/panebar_image.h"

// Calls render::clear by name to delete the children, since the overriding clear releases only the
// picture.
void panebar_image::make_empty() {
  render::clear();
  owner = nullptr;
  flag = 0;
  frame_rect = bounds = RECT{};
  spacing = POINT{};
  for (int e = 0; e < 4; ++e) {
    anchor[e] = 0;
    anchor_offset[e] = POINT{};
    anchor_ref[e] = nullptr;
  }
  release_image();
  frame_index = -1;
}
