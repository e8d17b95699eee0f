// Painting of the date and time picker: an edit-like sunken border, the
// fields with the selected one highlighted while the picker has the focus,
// the drop-down button (or the up-down arrows), all greyed when disabled.
#include <algorithm>

#include "commctrl/date_picker.h"

namespace hb::cc::dtp {

void paint(HWND hwnd, HDC hdc) {
  picker_state* s = get(hwnd);
  if (!s) return;
  RECT cr{};
  GetClientRect(hwnd, &cr);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  bool focused = enabled && GetFocus() == hwnd;
  cc::fill(hdc, cr, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT edge = cr;
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
  HGDIOBJ old_font = SelectObject(hdc, s->font ? s->font : cc::default_font());
  layout l = layout_of(*s);
  int th = cc::text_height(s->font);
  int top = std::max(2, static_cast<int>(cr.bottom - th) / 2);
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < s->fields.size(); ++i) {
    RECT r{l.fields[i].left, top, std::min(l.fields[i].right, l.button.left), std::min(top + th, static_cast<int>(cr.bottom) - 2)};
    if (r.right <= r.left) continue;
    bool highlighted = focused && static_cast<int>(i) == s->selected;
    if (highlighted) cc::fill(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(!enabled ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::string text = shown_text(*s, i);
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  UINT state = enabled ? 0 : DFCS_INACTIVE;
  RECT b = l.button;
  if (has_calendar(*s)) {
    DrawFrameControl(hdc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | state | (s->calendar ? DFCS_PUSHED : 0));
  } else {
    int mid = (b.top + b.bottom) / 2;
    RECT up{b.left, b.top, b.right, mid}, down{b.left, mid, b.right, b.bottom};
    DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP | state);
    DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | state);
  }
  SelectObject(hdc, old_font);
}

}  // namespace hb::cc::dtp
