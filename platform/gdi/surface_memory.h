// Where the surfaces of top-level windows keep their pixels: plain memory,
// or memory a presenter shares with its display so that showing a window
// there copies nothing. The present part installs a source while a
// presenter runs; the window DCs make top-level surfaces through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/surface.h"
#include "win/types.h"

namespace hb::gdi {

struct surface_memory_source {
  // Zeroed memory for width x height 32-bit pixels in rows of width * 4
  // bytes; null leaves the surface to plain memory.
  void* (*take)(int width, int height) = nullptr;
  // Gives back what take gave, on any thread, maybe with the drawing lock held.
  void (*give_back)(void* bits) = nullptr;
};

// Installs the source for surfaces made from now on (null: plain memory);
// surfaces made before keep their memory.
void set_surface_memory_source(const surface_memory_source* source);

// A zeroed 32-bit top-down surface for a top-level window (drawing lock held).
std::shared_ptr<surface> make_top_level_surface(int width, int height);

// The first pixel of a top-level window's own surface, rows of width * 4
// bytes, when its size is the window's; covered gets the rectangles within
// the area (window coordinates) where visible children show instead.
// Keep holds the pixels while the caller uses them. Null otherwise.
const uint32_t* own_pixels(HWND top, const RECT& area, int* width, int* height, std::vector<RECT>* covered,
                           std::shared_ptr<const void>* keep);

}  // namespace hb::gdi
