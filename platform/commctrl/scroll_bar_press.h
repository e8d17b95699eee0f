// Presses on the window scroll bars of a control that scrolls itself (the
// tree view): which part of the bar was pressed, and where a dragged thumb
// puts the position. The bars are drawn by the frame without a thumb, so
// the thumb's place here is the usual proportion of the track.
#pragma once

#include "win/user.h"

namespace hb::cc {

struct bar_press {
  int code = -1;   // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN; -1 on the thumb
  int pos = 0;     // the bar's position when pressed
  int along = 0;   // where along the bar it was pressed
};

// A press at a client point (it may lie outside the client area, on the bar).
bar_press press_on_bar(HWND hwnd, int bar, POINT client);
// The position a thumb pressed at `from` takes when the mouse is at `client`.
int dragged_position(HWND hwnd, int bar, const bar_press& from, POINT client);

}  // namespace hb::cc
