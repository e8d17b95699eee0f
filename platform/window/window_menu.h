// The menu bar of a top-level window, for the menu part of the layer (a
// top-level window keeps its menu where a child keeps its id).
#pragma once

#include "win/types.h"

namespace hb {

HMENU window_menu(HWND hwnd);
// Sets the menu and recomputes the non-client area; false for a child or an
// unknown window.
bool set_window_menu(HWND hwnd, HMENU menu);

}  // namespace hb
