// Every window keeps a surface the size of its window rectangle; window
// DCs draw on it and pictures compose it with its children's.
#pragma once

#include <memory>
#include <string>

#include "gdi/surface.h"
#include "win/types.h"

namespace hb::gdi {

// Window geometry read from the window manager (outside the drawing lock).
struct window_rects {
  bool ok = false;
  RECT window{0, 0, 0, 0};  // screen
  RECT client{0, 0, 0, 0};  // within the window rectangle
};
window_rects window_geometry(HWND hwnd);

// The window's surface, made or resized to the geometry (drawing lock held).
std::shared_ptr<surface> window_surface(HWND hwnd, const window_rects& g);
std::shared_ptr<surface> existing_window_surface(HWND hwnd);

// Draws the window's default frame on its surface (before its paint).
void paint_nonclient(HWND hwnd, const window_rects& geo);

// Writes a 32-bit top-down surface as PNG (opaque unless keep_alpha).
bool write_png(const surface& s, const std::string& path, bool keep_alpha);
// After a window's EndPaint: writes the pictures HB_DUMP_WINDOWS asks for.
void dump_after_paint(HWND hwnd);

}  // namespace hb::gdi
