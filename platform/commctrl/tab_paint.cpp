// Painting of the tab control in the classic look: raised tabs along the
// top, the selected one larger and joined to the page below, labels with
// their "&" prefixes underlined, and a focus frame round the selected label.
#include <algorithm>

#include "commctrl/tabctrl.h"

namespace hb::cc::tab {
namespace {

void draw_tab(HDC hdc, RECT r, bool selected) {
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW), dk = GetSysColor(COLOR_3DDKSHADOW);
  cc::fill(hdc, r, GetSysColor(COLOR_BTNFACE));
  int bottom = r.bottom + (selected ? 1 : 0);
  cc::line(hdc, r.left, bottom - 1, r.left, r.top + 2, hi);
  SetPixel(hdc, r.left + 1, r.top + 1, hi);
  cc::line(hdc, r.left + 2, r.top, r.right - 2, r.top, hi);
  SetPixel(hdc, r.right - 2, r.top + 1, dk);
  cc::line(hdc, r.right - 1, r.top + 2, r.right - 1, bottom, dk);
  cc::line(hdc, r.right - 2, r.top + 2, r.right - 2, bottom, sh);
}

void draw_label(HDC hdc, const std::string& text, RECT r, bool enabled) {
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

void paint(HWND hwnd, HDC hdc) {
  tab_state* s = get(hwnd);
  if (!s) return;
  RECT cr{};
  GetClientRect(hwnd, &cr);
  HGDIOBJ old_font = SelectObject(hdc, s->font ? s->font : cc::default_font());
  cc::fill(hdc, cr, GetSysColor(COLOR_BTNFACE));
  int h = tab_height(*s);
  RECT page{cr.left, std::min(h, static_cast<int>(cr.bottom)), cr.right, cr.bottom};
  DrawEdge(hdc, &page, EDGE_RAISED, BF_RECT);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
    if (i == s->current) continue;
    RECT r{};
    item_rect(*s, i, &r);
    draw_tab(hdc, r, false);
    draw_label(hdc, s->items[static_cast<size_t>(i)].text, RECT{r.left, r.top + 1, r.right, r.bottom}, enabled);
  }
  RECT sel{};
  if (item_rect(*s, s->current, &sel)) {
    // Drawn last, over its neighbours, and open towards the page.
    RECT r{sel.left - 2, 0, sel.right + 2, sel.bottom};
    draw_tab(hdc, r, true);
    cc::fill(hdc, RECT{r.left + 1, h, r.right - 2, h + 2}, GetSysColor(COLOR_BTNFACE));
    RECT label{sel.left, 0, sel.right, sel.bottom};
    draw_label(hdc, s->items[static_cast<size_t>(s->current)].text, label, enabled);
    if (GetFocus() == hwnd) {
      RECT focus{label.left + 3, label.top + 3, label.right - 3, label.bottom - 2};
      DrawFocusRect(hdc, &focus);
    }
  }
  SelectObject(hdc, old_font);
}

}  // namespace hb::cc::tab
