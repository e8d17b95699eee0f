// The progress bar's geometry: the area inside its border, how far the fill
// reaches in pixels (whole blocks in the classic look), and repainting only
// the part of the fill that changed.
#include <algorithm>

#include "commctrl/progress.h"
#include "controls/control_base.h"

namespace hb::cc::pb {

int block_width(const RECT& inner) { return std::max(2, static_cast<int>((inner.bottom - inner.top) * 2 / 3)); }

RECT inner_rect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  InflateRect(&r, -2, -2);  // a one-pixel border and a pixel of margin
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

int drawn_extent(const progress_state& s) {
  RECT inner = inner_rect(s.hwnd);
  int width = inner.right - inner.left;
  long long span = static_cast<long long>(s.high) - s.low;
  if (span <= 0 || width <= 0) return 0;
  int filled = static_cast<int>((static_cast<long long>(s.pos) - s.low) * width / span);
  if (ctl::style_of(s.hwnd) & PBS_SMOOTH) return filled;
  // Classic blocks: every block the fill has begun is drawn whole.
  int step = block_width(inner) + kBlockGap;
  int blocks = (filled + step - 1) / step;
  return std::min(width, blocks * step);
}

void show_change(progress_state& s, int extent_before) {
  int extent = drawn_extent(s);
  if (extent == extent_before) return;
  RECT inner = inner_rect(s.hwnd);
  RECT changed{inner.left + std::min(extent, extent_before), inner.top, inner.left + std::max(extent, extent_before),
               inner.bottom};
  InvalidateRect(s.hwnd, &changed, TRUE);
}

}  // namespace hb::cc::pb

