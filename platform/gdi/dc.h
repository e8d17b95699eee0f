// Device contexts as drawing sees them: the surface under a DC, the
// visible rectangles and the mapping from logical to surface coordinates.
#pragma once

#include <vector>

#include "gdi/objects.h"

namespace hb::gdi {

struct draw_target {
  dc_obj* dc = nullptr;
  surface* surf = nullptr;
  POINT org{0, 0};          // device (0, 0) on the surface
  std::vector<RECT> clip;   // visible rectangles, surface coordinates
  RECT bounds{0, 0, 0, 0};  // union of clip

  bool visible(int sx, int sy) const {
    if (sx < bounds.left || sx >= bounds.right || sy < bounds.top || sy >= bounds.bottom) return false;
    if (clip.size() == 1) return true;
    for (auto& r : clip)
      if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return true;
    return false;
  }
  // Logical point to surface point.
  POINT to_surface(int x, int y) const {
    const dc_state& s = dc->st;
    return POINT{x - s.window_org.x + s.viewport_org.x + org.x, y - s.window_org.y + s.viewport_org.y + org.y};
  }
  // Logical rectangle to surface rectangle (normalised).
  RECT to_surface(const RECT& r) const;
};

// Fills t for dc; false when the handle is not a DC.
bool make_target(HDC hdc, draw_target& t);
// The surface a DC draws on (a screen DC's pixels are made here).
surface* dc_surface(dc_obj* d);
// The size of that surface, without making it.
SIZE dc_extent(dc_obj* d);
// The object currently selected (resolving DC_BRUSH/DC_PEN to the DC colour).
brush_obj* current_brush(dc_obj* d);
pen_obj* current_pen(dc_obj* d);
// A new DC record (not yet in the table) with the default selections.
std::unique_ptr<dc_obj> new_dc();
// Releases a DC's selections and frees it.
void free_dc(HDC h);

}  // namespace hb::gdi
