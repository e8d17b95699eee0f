// The status bar's geometry: its height from its font, the parts side by
// side up to their right edges, the size grip, and its place along the
// bottom of its parent.
#include <algorithm>

#include "commctrl/statusbar.h"

namespace hb::cc::sb {
namespace {

SIZE client_size(const statusbar& sb) {
  RECT c{};
  GetClientRect(sb.hwnd, &c);
  return SIZE{c.right, c.bottom};
}

}  // namespace

int height(const statusbar& sb) {
  int inner = std::max(cc::text_height(sb.font), kIconSize);
  // The 1 is the edge line that draw_part draws, counted with the inset once above and once below.
  return kTopMargin + inner + 2 * (1 + kTextInset);
}

RECT grip_rect(const statusbar& sb) {
  if (!(style(sb) & SBARS_SIZEGRIP)) return RECT{0, 0, 0, 0};
  SIZE c = client_size(sb);
  // The grip is a square as high as the parts: a client area 400 by 22 with a top margin of 2
  // would put its left edge at 380.
  int side = std::max(0, static_cast<int>(c.cy) - kTopMargin);
  return RECT{c.cx - side, c.cy - side, c.cx, c.cy};
}

RECT part_rect(const statusbar& sb, int index) {
  SIZE c = client_size(sb);
  RECT grip = grip_rect(sb);
  int end = grip.right > grip.left ? grip.left : c.cx;
  int left = 0;
  RECT r{0, 0, 0, 0};
  for (int i = 0; i <= index && i < static_cast<int>(sb.parts.size()); ++i) {
    int right = sb.parts[static_cast<size_t>(i)].right;
    // A negative edge, or one past the end, means the rest of the bar. With an end of 300, edges
    // 100, 50 and -1 give a part up to 100, an empty one, and one up to 300.
    if (right < 0 || right > end) right = end;
    r = RECT{left, kTopMargin, std::max(left, right), c.cy};
    left = r.right + kPartGap;
  }
  return r;
}

RECT text_rect(const statusbar& sb, int index) {
  RECT r = part_rect(sb, index);
  RECT in{r.left + 1 + kTextInset, r.top + 1, r.right - 1 - kTextInset, r.bottom - 1};
  // draw_part puts the icon in the room freed here. A narrow part can leave right below left,
  // which it checks before drawing text.
  if (index >= 0 && index < static_cast<int>(sb.parts.size()) && sb.parts[static_cast<size_t>(index)].icon)
    in.left += kIconSize + kIconGap;
  return in;
}

void align(statusbar& sb) {
  DWORD s = style(sb);
  HWND parent = GetParent(sb.hwnd);
  if ((s & CCS_NORESIZE) || !parent) return;
  int h = height(sb);
  RECT now{};
  GetWindowRect(sb.hwnd, &now);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  int x = now.left, y = now.top, w = now.right - now.left;
  if (!(s & CCS_NOPARENTALIGN)) {
    RECT pc{};
    GetClientRect(parent, &pc);
    x = 0;
    w = pc.right;
    // CCS_BOTTOM includes the bit of CCS_TOP, so the whole mask is compared; with neither style
    // the bar goes to the bottom.
    y = (s & CCS_BOTTOM) == CCS_TOP ? 0 : pc.bottom - h;
  }
  // Without the flag, the WM_SIZE this call causes would run align again.
  sb.own_move = true;
  SetWindowPos(sb.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  sb.own_move = false;
}

}  // namespace hb::cc::sb
