// The window manager's events for the parts that build on it, and for
// drawing through the services installed at the platform attach (drawing
// frees a window's surface when the window goes away).
#pragma once

#include <functional>

#include "win/types.h"

namespace hb {

using window_destroy_listener = std::function<void(HWND)>;

// Called on the destroying thread after WM_NCDESTROY, before the handle is
// freed. Returns an id for remove_window_destroy_listener.
int add_window_destroy_listener(window_destroy_listener fn);
void remove_window_destroy_listener(int id);

// Whether the window's update region still asks for its background to be
// erased (it was invalidated with erase set); BeginPaint sends
// WM_ERASEBKGND only then, and marks it done with window_erased.
bool window_needs_erase(HWND hwnd);
void window_erased(HWND hwnd);

}  // namespace hb
