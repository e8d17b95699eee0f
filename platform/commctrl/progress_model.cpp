// The progress bar's range and position: the position stays within the
// range, and each change answers the previous value as the messages do.
#include <algorithm>

#include "commctrl/progress.h"

namespace hb::cc::pb {
namespace {

int clamp_pos(const progress_state& s, int pos) { return std::clamp(pos, std::min(s.low, s.high), std::max(s.low, s.high)); }

}  // namespace

LRESULT set_range(progress_state& s, int low, int high) {
  LRESULT old = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
  int extent = drawn_extent(s);
  s.low = low;
  s.high = high;
  s.pos = clamp_pos(s, s.pos);
  show_change(s, extent);
  return old;
}

LRESULT get_range(const progress_state& s, bool low, PBRANGE* out) {
  if (out) *out = PBRANGE{s.low, s.high};
  return low ? s.low : s.high;
}

LRESULT set_pos(progress_state& s, int pos) {
  int old = s.pos;
  int extent = drawn_extent(s);
  s.pos = clamp_pos(s, pos);
  show_change(s, extent);
  return old;
}

}  // namespace hb::cc::pb
