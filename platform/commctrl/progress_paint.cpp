// Painting of the progress bar in the classic look: a sunken border round
// the button face, filled from the left in highlight-coloured blocks (or
// one smooth bar with PBS_SMOOTH).
#include <algorithm>

#include "commctrl/progress.h"
#include "controls/control_base.h"

namespace hb::cc::pb {

void paint(HWND hwnd, HDC hdc) {
  progress_state* s = get(hwnd);
  if (!s) return;
  RECT cr{};
  GetClientRect(hwnd, &cr);
  cc::fill(hdc, cr, GetSysColor(COLOR_BTNFACE));
  DrawEdge(hdc, &cr, BDR_SUNKENOUTER, BF_RECT);
  RECT inner = inner_rect(hwnd);
  int extent = drawn_extent(*s);
  COLORREF bar = GetSysColor(COLOR_HIGHLIGHT);
  if (ctl::style_of(hwnd) & PBS_SMOOTH) {
    cc::fill(hdc, RECT{inner.left, inner.top, inner.left + extent, inner.bottom}, bar);
    return;
  }
  int width = block_width(inner);
  for (int x = 0; x < extent; x += width + kBlockGap) {
    RECT block{inner.left + x, inner.top, std::min(inner.left + x + width, static_cast<int>(inner.right)), inner.bottom};
    cc::fill(hdc, block, bar);
  }
}

}  // namespace hb::cc::pb
