// Presses on the window scroll bars of a control that scrolls itself: the
// arrows, the track on either side of the thumb, and the thumb dragged.
#include "commctrl/scroll_bar_press.h"

#include "gdi/scroll_thumb.h"

#include <algorithm>

namespace hb::cc {
namespace {

struct bar_geometry {
  int length = 0;      // along the bar, arrows included
  int arrow = 16;      // each arrow button's length
  int thumb = 0;       // thumb start
  int thumb_size = 0;
  int span = 1;        // positions the thumb can take
  SCROLLINFO si{};
};

bar_geometry geometry_of(HWND hwnd, int bar) {
  bar_geometry g;
  RECT cr{};
  GetClientRect(hwnd, &cr);
  g.length = bar == SB_VERT ? cr.bottom : cr.right;
  g.arrow = GetSystemMetrics(bar == SB_VERT ? SM_CYVSCROLL : SM_CXHSCROLL);
  g.si.cbSize = sizeof g.si;
  g.si.fMask = SIF_ALL;
  GetScrollInfo(hwnd, bar, &g.si);
  gdi::thumb_place t = gdi::scroll_thumb(g.si, g.length, g.arrow);
  g.thumb = t.start;
  g.thumb_size = t.size;
  g.span = t.span;
  return g;
}

}  // namespace

bar_press press_on_bar(HWND hwnd, int bar, POINT client) {
  bar_geometry g = geometry_of(hwnd, bar);
  bar_press p;
  p.pos = g.si.nPos;
  p.along = bar == SB_VERT ? client.y : client.x;
  if (p.along < g.arrow) p.code = SB_LINEUP;
  else if (p.along >= g.length - g.arrow) p.code = SB_LINEDOWN;
  else if (p.along < g.thumb) p.code = SB_PAGEUP;
  else if (p.along >= g.thumb + g.thumb_size) p.code = SB_PAGEDOWN;
  return p;
}

int dragged_position(HWND hwnd, int bar, const bar_press& from, POINT client) {
  bar_geometry g = geometry_of(hwnd, bar);
  int along = bar == SB_VERT ? client.y : client.x;
  int track = std::max(1, g.length - 2 * g.arrow - g.thumb_size);
  int pos = from.pos + static_cast<int>(static_cast<long long>(along - from.along) * g.span / track);
  return std::clamp(pos, g.si.nMin, g.si.nMin + g.span);
}

}  // namespace hb::cc
