// The bar's entry in the browser's toolbar layout.
#include "launch_bar_layout.h"

#include <cstring>

launch_bar_change apply_launch_bar(std::vector<BYTE>& layout, const GUID& bar, bool set) {
  // A layout of another form would be written past its end.
  if (layout.size() < launch_bar_min_size) return launch_bar_change::too_short;
  BYTE* entry = layout.data() + launch_bar_offset;
  if (set) {
    std::memcpy(entry, &bar, sizeof bar);
    return launch_bar_change::written;
  }
  if (std::memcmp(entry, &bar, sizeof bar) != 0) return launch_bar_change::not_ours;
  std::memset(entry, 0, sizeof bar);
  return launch_bar_change::written;
}
