// Painting of the rebar: the background in the button face, erased through
// WM_ERASEBKGND so that a subclass may paint its own, and the line along
// the top without CCS_NODIVIDER.
#include "commctrl/rebar.h"

namespace hb::cc::rb {

void erase(rebar& rb, HDC hdc) {
  RECT client{};
  GetClientRect(rb.hwnd, &client);
  cc::fill(hdc, client, GetSysColor(COLOR_BTNFACE));
}

void paint(rebar& rb, HDC hdc) {
  if (style(rb) & CCS_NODIVIDER) return;
  RECT client{};
  GetClientRect(rb.hwnd, &client);
  cc::line(hdc, client.left, 0, client.right, 0, GetSysColor(COLOR_BTNSHADOW));
  cc::line(hdc, client.left, 1, client.right, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace hb::cc::rb
