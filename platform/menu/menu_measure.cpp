// Measures of pop-up menus and of the menu bar, and what the menu loop
// reads of items (labels, accelerators, mnemonics).
#include <algorithm>
#include <cctype>

#include "menu/menu_font.h"
#include "menu/menu_look.h"

namespace hb::menu {
namespace {

// DT_CALCRECT draws nothing and only grows the rectangle. A single & marks the underlined letter
// and adds no width.
SIZE text_size(HDC hdc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int item_height(HDC hdc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  return std::max<int>(tm.tmHeight + 6, GetSystemMetrics(SM_CYMENU));
}

}  // namespace

std::vector<menu_item> items_of(HMENU menu) {
  menu_table& t = menu_table::get();
  // Held until the copy is made, because find returns a pointer into the table. The lock is
  // recursive, so find may be called while it is held.
  std::lock_guard g(t.lock());
  menu_data* m = t.find(menu);
  return m ? m->items : std::vector<menu_item>{};
}

// Only the first tab divides: "Open\tCtrl+O" gives "Open" and "Ctrl+O", and text without a tab has
// an empty accelerator.
std::pair<std::string, std::string> split_accelerator(const std::string& text) {
  size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, ""};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

bool selectable(const menu_item& item) {
  return !(item.type & MFT_SEPARATOR);
}

bool enabled(const menu_item& item) {
  return selectable(item) && !(item.state & (MF_GRAYED | MF_DISABLED));
}

// Case is ignored and only printable ASCII is matched. A doubled & is a literal one, so "Cut &&
// &Paste" answers to p. A second item with the same letter makes the result -1.
int mnemonic_item(const std::vector<menu_item>& items, UINT ch) {
  if (ch < 0x20 || ch > 0x7E) return -1;
  int found = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!selectable(items[i])) continue;
    const std::string label = split_accelerator(items[i].text).first;
    for (size_t k = 0; k + 1 < label.size(); ++k) {
      if (label[k] != '&') continue;
      if (label[k + 1] == '&') {
        ++k;
        continue;
      }
      if (std::tolower(static_cast<unsigned char>(label[k + 1])) ==
          std::tolower(static_cast<int>(ch))) {
        if (found >= 0) return -1;
        found = static_cast<int>(i);
      }
      break;
    }
  }
  return found;
}

popup_layout measure_popup(const std::vector<menu_item>& items) {
  popup_layout out;
  HDC hdc = GetDC(nullptr);
  {
    // The inner block ends before ReleaseDC, so the font is deselected and deleted while the DC is
    // still held.
    menu_font font(hdc);
    int h = item_height(hdc), label_w = 0, accel_w = 0;
    for (const menu_item& it : items) {
      if (!selectable(it)) continue;
      auto [label, accel] = split_accelerator(it.text);
      label_w = std::max<int>(label_w, text_size(hdc, label).cx);
      if (!accel.empty()) accel_w = std::max<int>(accel_w, text_size(hdc, accel).cx);
    }
    // With a label of 80 and an accelerator of 40 this is 6 + 18 + 80 + 56 + 16 = 176; without
    // accelerators it is 120.
    int width = 2 * kPopupBorder + kCheckColumn + label_w + (accel_w ? kAccelGap + accel_w : 0) +
                kArrowColumn;
    int y = kPopupBorder;
    for (const menu_item& it : items) {
      int ih = selectable(it) ? h : kSeparatorHeight;
      // Separators get a rectangle too, keeping positions equal to item indexes. Rows of 20, 9 and
      // 20 start at 3, 23 and 32, and the height is 55.
      out.items.push_back(RECT{kPopupBorder, y, width - kPopupBorder, y + ih});
      y += ih;
    }
    out.size = SIZE{width, y + kPopupBorder};
  }
  ReleaseDC(nullptr, hdc);
  return out;
}

bool bar_rect(HWND hwnd, RECT* bar) {
  if (!GetMenu(hwnd)) return false;
  RECT w, c;
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&c), 2);
  OffsetRect(&c, -w.left, -w.top);
  LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  int edge = ((ex & WS_EX_CLIENTEDGE) ? 2 : 0) + ((ex & WS_EX_STATICEDGE) ? 1 : 0);
  // The bar lies outside the client edge. With the client at 10, 52, an edge of 2, a menu height
  // of 20 and a window 400 wide, it spans 8 to 392 across and 30 to 50 down.
  int side = c.left - edge;
  *bar = RECT{side, c.top - edge - GetSystemMetrics(SM_CYMENU), (w.right - w.left) - side,
              c.top - edge};
  return bar->bottom > bar->top && bar->right > bar->left;
}

std::vector<RECT> measure_bar(HWND hwnd, const std::vector<menu_item>& items, const RECT& bar) {
  std::vector<RECT> out;
  HDC hdc = GetDC(hwnd);
  {
    menu_font font(hdc);
    int x = bar.left;
    for (const menu_item& it : items) {
      // A separator takes no width but keeps its place in the list, so titles and items share
      // indexes.
      int w = selectable(it) ? text_size(hdc, split_accelerator(it.text).first).cx + 2 * kBarItemPad
                             : 0;
      out.push_back(RECT{x, bar.top, x + w, bar.bottom});
      x += w;
    }
  }
  ReleaseDC(hwnd, hdc);
  return out;
}

}  // namespace hb::menu
