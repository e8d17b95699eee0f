// The menu bar's place in the paint cycle: the frame is drawn before each
// paint, and the menu part (above drawing) draws the bar of a top-level
// window right after it. The menu part installs the painter at the platform
// attach; without one the bar's area keeps what it had.
#pragma once

#include "win/types.h"

namespace hb::gdi {

using menu_bar_painter = void (*)(HWND hwnd);
void set_menu_bar_painter(menu_bar_painter painter);
// Draws the window's menu bar, when it has one and a painter is installed.
void paint_menu_bar(HWND hwnd);

}  // namespace hb::gdi
