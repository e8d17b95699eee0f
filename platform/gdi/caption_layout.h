// Where a caption's system-menu icon, title and close button lie: the frame
// draws them there (nonclient.cpp) and the window manager's hit test finds
// them there, so a click lands on what the picture shows.
#pragma once

#include "win/user.h"

namespace hb::gdi {

struct caption_parts {
  RECT icon{0, 0, 0, 0};   // the system-menu icon; empty when none is shown
  RECT close{0, 0, 0, 0};  // the close button; empty when none is shown
  int title_left = 0, title_right = 0;
};

// The parts of a caption bar (window coordinates, the line under the bar
// included) of a window with these styles; own_icon says whether the
// window or its class has an icon.
caption_parts caption_layout(DWORD style, DWORD ex_style, RECT caption, bool own_icon);

inline bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace hb::gdi
