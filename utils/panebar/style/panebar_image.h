// One image element of the side bar style: a render_image whose assignment
// takes the other's placement and anchors but never its picture.
#pragma once

#include "render/render_image.h"

class panebar_image : public render_image {
 public:
  panebar_image() = default;
  panebar_image(const panebar_image&) = delete;
  panebar_image& operator=(const panebar_image& other) {
    if (this != &other) copy_render_part(other);
    return *this;
  }

  // Back to a new image: no children, every render field zero, no picture,
  // frame index -1.
  void make_empty();
};
