// Drawing pop-up menus (items, separators, check marks, the highlighted
// item, accelerator texts aligned right, submenu arrows) and the menu bar.
#include <algorithm>

#include "menu/menu_font.h"
#include "menu/menu_look.h"

namespace hb::menu {
namespace {

// Builds menu pictures from filled rectangles, system colours and DrawTextA. draw_popup paints a
// whole pop-up into the caller's DC and sends its items through draw_item, while draw_bar fetches
// its own window DC and paints the titles itself. Both set a transparent text background and end
// in draw_text_state for their texts. Highlights are filled before text and marks, since later
// drawing covers earlier drawing.
void fill(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// A check mark of seven columns, each three pixels tall.
void draw_check(HDC hdc, const RECT& column, COLORREF color) {
  int x0 = column.left + (column.right - column.left - 7) / 2;
  int y0 = (column.top + column.bottom) / 2 - 3;
  for (int x = 0; x < 7; ++x) {
    // The stroke falls, then rises: for x from 0 to 6, top is 2, 3, 4, 3, 2, 1, 0. With three
    // pixels in each column the mark covers seven rows from y0.
    int top = x <= 2 ? 2 + x : 4 - (x - 2);
    fill(hdc, RECT{x0 + x, y0 + top, x0 + x + 1, y0 + top + 3}, color);
  }
}

// A radio mark: a small disc.
void draw_radio(HDC hdc, const RECT& column, COLORREF color) {
  int cx = (column.left + column.right) / 2, cy = (column.top + column.bottom) / 2;
  // Half the width of each row. FillRect leaves out the right edge, so a half of 3 gives six
  // pixels, from cx - 3 to cx + 2.
  static const int half[] = {1, 2, 3, 3, 3, 2, 1};
  for (int k = 0; k < 7; ++k)
    fill(hdc, RECT{cx - half[k], cy - 3 + k, cx + half[k], cy - 2 + k}, color);
}

// A submenu arrow pointing right, four pixels wide.
void draw_arrow(HDC hdc, const RECT& column, COLORREF color) {
  int x0 = column.left + (column.right - column.left - 4) / 2;
  int cy = (column.top + column.bottom) / 2;
  // Each column loses a pixel at both ends, so the heights are 7, 5, 3 and 1 and the tip lies on
  // row cy.
  for (int i = 0; i < 4; ++i) fill(hdc, RECT{x0 + i, cy - 3 + i, x0 + i + 1, cy + 4 - i}, color);
}

void draw_text(HDC hdc, const std::string& text, RECT r, UINT align, COLORREF color) {
  SetTextColor(hdc, color);
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_SINGLELINE | DT_VCENTER | align);
}

// A label greyed as the platform greys it: raised, in the grey text colour.
void draw_text_state(HDC hdc, const std::string& text, const RECT& r, UINT align, bool grey,
                     bool hot) {
  if (!grey) {
    draw_text(hdc, text, r, align, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    return;
  }
  // The light copy sits one pixel down and to the right and has to come first, so that the grey
  // text covers it. On the highlight it is left out.
  if (!hot)
    draw_text(hdc, text, RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, align,
              GetSysColor(COLOR_3DHILIGHT));
  draw_text(hdc, text, r, align, GetSysColor(COLOR_GRAYTEXT));
}

void draw_item(HDC hdc, const menu_item& it, const RECT& r, bool hot) {
  if (!selectable(it)) {
    int y = (r.top + r.bottom) / 2 - 1;
    fill(hdc, RECT{r.left + 1, y, r.right - 1, y + 1}, GetSysColor(COLOR_BTNSHADOW));
    fill(hdc, RECT{r.left + 1, y + 1, r.right - 1, y + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
    return;
  }
  bool grey = !enabled(it);
  if (hot) fill(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
  // Grey is tested before hot, so a disabled item keeps grey marks even under the highlight.
  COLORREF mark = GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  RECT check{r.left, r.top, r.left + kCheckColumn, r.bottom};
  if (it.state & MF_CHECKED)
    (it.type & MFT_RADIOCHECK) ? draw_radio(hdc, check, mark) : draw_check(hdc, check, mark);
  auto [label, accel] = split_accelerator(it.text);
  // Label and accelerator share this rectangle, one aligned left and the other right, so the
  // layout must be wide enough for both.
  RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
  draw_text_state(hdc, label, text, DT_LEFT, grey, hot);
  if (!accel.empty()) draw_text_state(hdc, accel, text, DT_RIGHT, grey, hot);
  if (it.submenu) draw_arrow(hdc, RECT{r.right - kArrowColumn, r.top, r.right, r.bottom}, mark);
}

}  // namespace

void draw_popup(HDC hdc, const std::vector<menu_item>& items, const popup_layout& layout, int hot) {
  RECT all{0, 0, layout.size.cx, layout.size.cy};
  fill(hdc, all, GetSysColor(COLOR_MENU));
  DrawEdge(hdc, &all, EDGE_RAISED, BF_RECT);
  menu_font font(hdc);
  int mode = SetBkMode(hdc, TRANSPARENT);
  // Stops at the shorter list, so an item without a rectangle is not drawn. A hot of -1 matches no
  // index and lights nothing.
  for (size_t i = 0; i < items.size() && i < layout.items.size(); ++i)
    draw_item(hdc, items[i], layout.items[i], static_cast<int>(i) == hot);
  SetBkMode(hdc, mode);
}

void draw_bar(HWND hwnd, int hot) {
  RECT bar;
  if (!bar_rect(hwnd, &bar)) return;
  std::vector<menu_item> items = items_of(GetMenu(hwnd));
  std::vector<RECT> titles = measure_bar(hwnd, items, bar);
  // The bar lies outside the client area, which a DC from GetDC would not reach.
  HDC hdc = GetDCEx(hwnd, nullptr, DCX_WINDOW);
  if (!hdc) return;
  fill(hdc, bar, GetSysColor(COLOR_MENU));
  {
    menu_font font(hdc);
    int mode = SetBkMode(hdc, TRANSPARENT);
    for (size_t i = 0; i < items.size(); ++i) {
      // titles is indexed by item, so measure_bar has to return a rectangle for each one.
      // Separators and titles without width are passed over.
      if (!selectable(items[i]) || titles[i].right <= titles[i].left) continue;
      bool lit = static_cast<int>(i) == hot;
      if (lit) fill(hdc, titles[i], GetSysColor(COLOR_HIGHLIGHT));
      draw_text_state(hdc, split_accelerator(items[i].text).first, titles[i], DT_CENTER,
                      !enabled(items[i]), lit);
    }
    SetBkMode(hdc, mode);
  }
  ReleaseDC(hwnd, hdc);
}

}  // namespace hb::menu
