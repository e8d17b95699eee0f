// How menus look: the measures of pop-up menus and of the menu bar, and
// their drawing. Used by the menu loop, the pop-up menu windows and the
// paint cycle's menu bar.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "menu/menu_model.h"

namespace hb::menu {

constexpr int kPopupBorder = 3;   // raised edge and a pixel of room
constexpr int kCheckColumn = 18;  // check marks, left of the labels
constexpr int kArrowColumn = 16;  // submenu arrows, right of the accelerators
constexpr int kAccelGap = 16;     // least room between a label and its accelerator
constexpr int kSeparatorHeight = 9;
constexpr int kBarItemPad = 7;  // each side of a menu bar title

// A menu's items copied out of the table (empty for a menu that is gone).
std::vector<menu_item> items_of(HMENU menu);
// An item's label and the accelerator text after its tab.
std::pair<std::string, std::string> split_accelerator(const std::string& text);
// Whether an item can be highlighted (not a separator).
bool selectable(const menu_item& item);
// Whether an item can be chosen or opened (neither greyed nor disabled).
bool enabled(const menu_item& item);
// The position of the item whose mnemonic is ch, or -1 (none, or several).
int mnemonic_item(const std::vector<menu_item>& items, UINT ch);

// A pop-up menu's size and its items' rectangles (client coordinates).
struct popup_layout {
  SIZE size{0, 0};
  std::vector<RECT> items;
};
popup_layout measure_popup(const std::vector<menu_item>& items);
void draw_popup(HDC hdc, const std::vector<menu_item>& items, const popup_layout& layout, int hot);

// The menu bar of a top-level window (window coordinates): false when the
// window shows none.
bool bar_rect(HWND hwnd, RECT* bar);
// The bar's titles (window coordinates).
std::vector<RECT> measure_bar(HWND hwnd, const std::vector<menu_item>& items, const RECT& bar);
// Draws the bar with one title highlighted (-1: none).
void draw_bar(HWND hwnd, int hot);

}  // namespace hb::menu
