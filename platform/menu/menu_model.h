// The layer's menus: each HMENU names a list of items in one process-wide
// table. Every access holds the table's lock; callers never keep an item
// across calls.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/menu.h"

#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif
#ifndef ERROR_CHILD_WINDOW_NOMENU
#define ERROR_CHILD_WINDOW_NOMENU 1436L
#endif

namespace hb::menu {

struct menu_item {
  UINT type = MFT_STRING;  // MFT_ flags
  UINT state = 0;          // MFS_ flags
  UINT id = 0;
  HMENU submenu = nullptr;
  std::string text;        // UTF-8
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr, checked = nullptr, unchecked = nullptr;
};

struct menu_data {
  std::vector<menu_item> items;
};

struct item_ref {
  menu_data* menu;
  size_t index;
  menu_item& item() const { return menu->items[index]; }
};

class menu_table {
 public:
  static menu_table& get();

  std::recursive_mutex& lock() { return lock_; }
  HMENU create();
  menu_data* find(HMENU h);
  // Removes the menu and, unless keep_submenus, every menu it opens.
  bool destroy(HMENU h);
  // By position in this menu, or by command anywhere below it (depth first).
  std::optional<item_ref> locate(HMENU h, UINT item, bool by_position);

 private:
  std::recursive_mutex lock_;
  std::unordered_map<HMENU, menu_data> menus_;
  uintptr_t next_ = 0;
};

// Sets the last error when the menu handle is not one of ours.
menu_data* menu_or_error(menu_table& t, HMENU h);

}  // namespace hb::menu
