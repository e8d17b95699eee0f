// Painting of the status bar in the classic look: the button face, each
// part sunken (raised for SBT_POPOUT, bare for SBT_NOBORDERS) with its icon
// and text, and the size grip's ridges.
#include "commctrl/statusbar.h"

namespace hb::cc::sb {
namespace {

void draw_part(const statusbar& sb, HDC hdc, int index) {
  const part& p = sb.parts[static_cast<size_t>(index)];
  RECT r = part_rect(sb, index);
  if (r.right <= r.left) return;
  if (!(p.type & SBT_NOBORDERS))
    DrawEdge(hdc, &r, (p.type & SBT_POPOUT) ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT);
  RECT in = text_rect(sb, index);
  if (p.icon) {
    int y = in.top + (in.bottom - in.top - kIconSize) / 2;
    DrawIconEx(hdc, in.left - kIconSize - kIconGap, y, p.icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  }
  if (p.text.empty() || in.right <= in.left) return;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(hdc, p.text.c_str(), static_cast<int>(p.text.size()), &in,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

// Three pairs of diagonal ridges in the bottom-right corner.
void draw_grip(HDC hdc, const RECT& g) {
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  int right = g.right - 1, bottom = g.bottom - 1;
  for (int d = 3; d <= 11; d += 4) {
    if (d + 2 > g.right - g.left || d + 2 > g.bottom - g.top) break;
    cc::line(hdc, right - d, bottom, right + 1, bottom - d - 1, light);
    cc::line(hdc, right - d + 1, bottom, right + 1, bottom - d, shadow);
    cc::line(hdc, right - d + 2, bottom, right + 1, bottom - d + 1, shadow);
  }
}

}  // namespace

void paint(statusbar& sb, HDC hdc) {
  RECT client{};
  GetClientRect(sb.hwnd, &client);
  cc::fill(hdc, client, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(hdc, sb.font ? sb.font : cc::default_font());
  for (int i = 0; i < static_cast<int>(sb.parts.size()); ++i) draw_part(sb, hdc, i);
  SelectObject(hdc, old);
  RECT g = grip_rect(sb);
  if (g.right > g.left) draw_grip(hdc, g);
}

}  // namespace hb::cc::sb
