// The rebar's geometry: bands left to right in rows (a band with RBBS_BREAK
// starts a new row), the last band of a row ending at the right edge; rows
// as high as their highest band (RBS_VARHEIGHT) or all as high as the
// highest band; the children placed in their bands; and the rebar's own
// height and place.
#include <algorithm>

#include "commctrl/rebar.h"

namespace hb::cc::rb {
namespace {

bool shown(const band& b) {
  return !(b.style & RBBS_HIDDEN);
}

int band_height(const band& b) {
  return static_cast<int>(b.min_height) + ((b.style & RBBS_CHILDEDGE) ? 2 * kChildEdge : 0);
}

int top_margin(const rebar& rb) {
  return (style(rb) & CCS_NODIVIDER) ? 0 : kDividerHeight;
}

// Lays the bands out in a width: each shown band's rectangle (hidden bands
// get an empty one); returns the bar's height.
int compute(const rebar& rb, int width, std::vector<RECT>* rects) {
  bool var_height = (style(rb) & RBS_VARHEIGHT) != 0;
  int tallest = 0;
  for (const band& b : rb.bands)
    if (shown(b)) tallest = std::max(tallest, band_height(b));
  rects->assign(rb.bands.size(), RECT{0, 0, 0, 0});
  int y = top_margin(rb);
  size_t i = 0;
  while (i < rb.bands.size()) {
    // One row: from band i up to the next break.
    size_t end = i;
    int row_height = 0;
    bool first = true;
    for (; end < rb.bands.size(); ++end) {
      const band& b = rb.bands[end];
      if (!shown(b)) continue;
      if (!first && (b.style & RBBS_BREAK)) break;
      first = false;
      row_height = std::max(row_height, var_height ? band_height(b) : tallest);
    }
    if (first) break;  // only hidden bands were left
    int x = 0;
    RECT* last = nullptr;
    UINT last_min = 0;
    for (size_t k = i; k < end; ++k) {
      const band& b = rb.bands[k];
      if (!shown(b)) continue;
      int w = std::max(static_cast<int>(b.width), static_cast<int>(b.min_width) + 2 * kBandInset);
      (*rects)[k] = RECT{x, y, x + w, y + row_height};
      last = &(*rects)[k];
      last_min = b.min_width + 2 * kBandInset;
      x += w;
    }
    // The row's last band ends at the rebar's edge, unless that would make
    // it smaller than its child's least width.
    if (last) last->right = std::max(last->left + static_cast<int>(last_min), width);
    y += row_height;
    i = end;
  }
  return y;
}

int client_width(const rebar& rb) {
  RECT c{};
  GetClientRect(rb.hwnd, &c);
  return c.right;
}

}  // namespace

int bar_height(const rebar& rb) {
  std::vector<RECT> rects;
  return compute(rb, client_width(rb), &rects);
}

int layout(rebar& rb) {
  std::vector<RECT> rects;
  int h = compute(rb, client_width(rb), &rects);
  for (size_t k = 0; k < rb.bands.size(); ++k) {
    band& b = rb.bands[k];
    b.rect = rects[k];
    if (!b.child || !IsWindow(b.child)) continue;
    if (!shown(b)) {
      ShowWindow(b.child, SW_HIDE);
      continue;
    }
    // The child keeps its least height, centred in the band's row.
    int ch = static_cast<int>(b.min_height);
    int top = b.rect.top + (b.rect.bottom - b.rect.top - ch) / 2;
    int w = std::max(0, static_cast<int>(b.rect.right - b.rect.left) - 2 * kBandInset);
    SetWindowPos(b.child, nullptr, b.rect.left + kBandInset, top, w, ch,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return h;
}

void fit_to_bands(rebar& rb) {
  int h = bar_height(rb);
  DWORD s = style(rb);
  HWND parent = GetParent(rb.hwnd);
  if (!(s & CCS_NORESIZE)) {
    RECT now{};
    GetWindowRect(rb.hwnd, &now);
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
    int x = now.left, y = now.top, w = now.right - now.left;
    if (!(s & CCS_NOPARENTALIGN) && parent) {
      RECT pc{};
      GetClientRect(parent, &pc);
      x = 0;
      w = pc.right;
      if ((s & CCS_BOTTOM) == CCS_BOTTOM)
        y = pc.bottom - h;
      else if (!(s & CCS_NOMOVEY))
        y = 0;
    }
    rb.placing = true;
    SetWindowPos(rb.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    rb.placing = false;
  }
  layout(rb);
  if (h != rb.bar_height) {
    rb.bar_height = h;
    NMHDR nm{};
    cc::notify(rb.hwnd, &nm, RBN_HEIGHTCHANGE);
  }
}

}  // namespace hb::cc::rb
