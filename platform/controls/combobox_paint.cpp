// Painting the combo box: the field with its button, and the selection in
// it (drawn by the parent when the items are owner-drawn).
#include "controls/combobox.h"

namespace hb::ctl::combobox {
namespace {

void draw_owner_selection(combo_state& s, HDC dc, const RECT& text, int cur) {
  UINT state = ODS_COMBOBOXEDIT | (s.focused && !s.dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
               (IsWindowEnabled(s.hwnd) ? 0 : ODS_DISABLED);
  DRAWITEMSTRUCT di{ODT_COMBOBOX, static_cast<UINT>(id_of(s.hwnd)), static_cast<UINT>(cur), ODA_DRAWENTIRE, state,
                    s.hwnd, dc, text,
                    cur >= 0 ? static_cast<ULONG_PTR>(SendMessageA(s.list, LB_GETITEMDATA, cur, 0)) : 0};
  send_owner_record(GetParent(s.hwnd), WM_DRAWITEM, di);
}

void draw_selection(combo_state& s, HDC dc, const RECT& text, int cur) {
  HGDIOBJ old = SelectObject(dc, font_or_default(s.font));
  SetBkMode(dc, TRANSPARENT);
  if (s.focused && !s.dropped) {
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!IsWindowEnabled(s.hwnd)) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  if (cur >= 0) {
    std::string t = item_text(s, cur);
    RECT tr = text;
    tr.left += 2;
    DrawTextA(dc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (s.focused && !s.dropped) DrawFocusRect(dc, &text);
  SelectObject(dc, old);
}

}  // namespace

void paint(HWND hwnd, HDC dc) {
  auto& s = *state<combo_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH face = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (face) FillRect(dc, &r, face);
  if (simple(s)) return;
  RECT field{0, 0, r.right, s.field_height};
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH back = control_brush(hwnd, dc, drop_list(s) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
  FillRect(dc, &field, back ? back : GetSysColorBrush(COLOR_WINDOW));
  RECT button{field.right - button_width(), field.top, field.right, field.bottom};
  DrawFrameControl(dc, &button, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (s.dropped ? DFCS_PUSHED : 0) | (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
  if (!drop_list(s)) return;
  RECT text{field.left + 1, field.top + 1, button.left - 1, field.bottom - 1};
  int cur = current(s);
  if (style_of(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) draw_owner_selection(s, dc, text, cur);
  else draw_selection(s, dc, text, cur);
}

}  // namespace hb::ctl::combobox
