// Every window keeps a surface the size of its window rectangle; window
// DCs draw on it and pictures compose it with its children's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gdi/surface.h"
#include "win/types.h"
#include "win/user.h"

namespace hb::gdi {

// Window geometry read from the window manager (outside the drawing lock).
struct window_rects {
  bool ok = false;
  RECT window{0, 0, 0, 0};  // screen
  RECT client{0, 0, 0, 0};  // within the window rectangle
};
window_rects window_geometry(HWND hwnd);

// Where a child window lies on its parent's window (outside the drawing
// lock); no parent for a top-level window.
struct under_window {
  HWND parent = nullptr;
  POINT at{0, 0};  // the child's top-left in its parent's window coordinates
};
under_window window_under(HWND hwnd, const window_rects& g);

// The window's surface, made or resized to the geometry (drawing lock
// held). Pixels it did not have before come from what lies under it, when
// under names a parent.
std::shared_ptr<surface> window_surface(HWND hwnd, const window_rects& g, const under_window* under = nullptr);
std::shared_ptr<surface> existing_window_surface(HWND hwnd);

// Draws the window's default frame on its surface (before its paint).
void paint_nonclient(HWND hwnd, const window_rects& geo);

// Whether the window's standard bar (SB_VERT or SB_HORZ) looks the same with
// either setting: the same thumb in the same place, or none in both.
bool scroll_bar_drawn_alike(HWND hwnd, int which, const SCROLLINFO& before, const SCROLLINFO& after);

// Composes a window with its visible children, as its picture shows them,
// for an area within the window (window coordinates) into 32-bit pixels
// (0x..RRGGBB, the top byte as drawn) whose rows lie stride bytes apart;
// the area's top-left is the first pixel. False when the window is gone.
bool compose_window_area(HWND hwnd, RECT area, uint32_t* pixels, size_t stride);

// Told after a window's DC is released, with the rectangles it could draw
// on (window coordinates): how a presenter learns what changed. Installed
// by the present part while a presenter runs (null: none).
using window_drawn_listener = void (*)(HWND hwnd, const RECT* rects, int count);
void set_window_drawn_listener(window_drawn_listener listener);

// Writes a 32-bit top-down surface as PNG (opaque unless keep_alpha).
bool write_png(const surface& s, const std::string& path, bool keep_alpha);
// After a window's EndPaint: writes the pictures HB_DUMP_WINDOWS asks for.
void dump_after_paint(HWND hwnd);

}  // namespace hb::gdi
