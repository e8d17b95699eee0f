// Where the surfaces of windows keep their pixels: plain memory, or memory
// a presenter shares with its display so that showing a window there
// copies nothing. The present part installs a source while a presenter
// runs; the window DCs make surfaces through it.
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

// A zeroed 32-bit top-down surface for a window (drawing lock held).
std::shared_ptr<surface> make_window_surface(int width, int height);

// A part of a top-level window that one window's own surface shows as it
// is: the window itself or one of its visible children, where nothing
// above it covers it.
struct shown_piece {
  RECT area{};  // in the top-level window's coordinates
  const uint32_t* bits = nullptr;  // the surface's first pixel, rows of width * 4 bytes; null: compose the area
  int width = 0, height = 0;
  POINT from{};  // the area's top-left within the surface
};

// Splits an area of a top-level window (window coordinates) into the
// pieces its windows' surfaces show, as composing the window draws them;
// keep holds the surfaces while the caller uses them. False when the
// pieces would be too many (compose the area whole then).
bool shown_pieces(HWND top, const RECT& area, std::vector<shown_piece>* pieces,
                  std::vector<std::shared_ptr<const void>>* keep);

}  // namespace hb::gdi
