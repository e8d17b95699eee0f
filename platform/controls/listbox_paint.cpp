// Painting the list box: the visible items with the selection and the
// focus, or WM_DRAWITEM to the owner for owner-drawn ones.
#include "controls/listbox.h"

namespace hb::ctl::listbox {
namespace {

// Fills the background, then stacks item rectangles downwards from the first visible item until
// the client area or the list ends. Owner-drawn items go to the owner as WM_DRAWITEM records, and
// the others are drawn as text with highlight and focus rectangle.
void draw_text_item(HDC dc, DWORD st, const RECT& ir, const item& it, bool sel, bool focus, COLORREF text_color) {
  if (sel) {
    FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, text_color);
  }
  RECT tr = ir;
  tr.left += 2;
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (st & LBS_USETABSTOPS) fmt |= DT_EXPANDTABS;
  DrawTextA(dc, it.text.c_str(), -1, &tr, fmt);
  if (focus) DrawFocusRect(dc, &ir);
}

}  // namespace

void paint(HWND hwnd, HDC dc) {
  auto& s = *state<list_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD st = style(s);
  HBRUSH bg = control_brush(hwnd, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
  // Read after control_brush, since the WM_CTLCOLORLISTBOX handler may set a color on the DC, and
  // kept aside because drawing a selected item overwrites it.
  COLORREF text_color = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ old = SelectObject(dc, font_or_default(s.font));
  SetBkMode(dc, TRANSPARENT);
  int y = 0;
  for (int i = s.top; i < count(s) && y < r.bottom; ++i) {
    const item& it = item_at(s, i);
    RECT ir{0, y, r.right, y + height_of(s, i)};
    y = ir.bottom;
    // Lists with several selections use the item flags and show the focus at the caret; single
    // lists take both from `cur`.
    bool sel = multi(st) ? it.selected : i == s.cur;
    bool focus = s.focused && i == (multi(st) ? s.caret : s.cur);
    if (owner_draw(st)) {
      UINT state = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      DRAWITEMSTRUCT di{ctl_type(s), ctl_id(s), static_cast<UINT>(i), ODA_DRAWENTIRE, state, hwnd, dc, ir, it.data};
      send_owner_record(owner_of(s), WM_DRAWITEM, di);
      continue;
    }
    draw_text_item(dc, st, ir, it, sel, focus, text_color);
  }
  SelectObject(dc, old);
}

}  // namespace hb::ctl::listbox
