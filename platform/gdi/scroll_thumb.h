// Where the thumb of a window's standard scroll bar lies, for the frame
// that draws it (gdi/nonclient.cpp) and the controls that take presses on
// it (commctrl/scroll_bar_press.cpp), so a press finds the thumb where it shows.
#pragma once

#include <algorithm>

#include "win/user.h"

namespace hb::gdi {

// The least thumb: a square as wide as the bar, but never so small a
// press misses it.
inline constexpr int kMinThumb = 8;

struct thumb_place {
  int start = 0;  // along the bar from its start, the arrow before it included
  int size = 0;   // 0: the bar has no room for one
  int span = 1;   // the positions the thumb can take
};

// length: the bar along its direction, both arrows included; arrow: each
// arrow's length. The thumb's share of the track is the page's of the range.
inline thumb_place scroll_thumb(const SCROLLINFO& si, int length, int arrow) {
  thumb_place t;
  const int range = std::max(1, si.nMax - si.nMin + 1);
  t.span = std::max(1, range - static_cast<int>(si.nPage));
  const int track = std::max(0, length - 2 * arrow);
  if (track < kMinThumb) return t;
  const int least = std::min(track, std::max(kMinThumb, arrow));
  t.size = std::clamp(static_cast<int>(static_cast<long long>(track) * si.nPage / range), least, track);
  const int pos = std::clamp(si.nPos - si.nMin, 0, t.span);
  t.start = arrow + static_cast<int>(static_cast<long long>(track - t.size) * pos / t.span);
  return t;
}

}  // namespace hb::gdi
