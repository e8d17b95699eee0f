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
#ifndef ERROR_CHILD_WINDOW_NOMENU
#define ERROR_CHILD_WINDOW_NOMENU 1436L
#endif

namespace hb::res {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ flags
  UINT state = 0;          // MFS_ flags
  UINT id = 0;
  HMENU submenu = nullptr;
  std::string text;        // UTF-8
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr, checked = nullptr, unchecked = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct ItemRef {
  Menu* menu;
  size_t index;
  MenuItem& item() const { return menu->items[index]; }
};

class MenuTable {
 public:
  static MenuTable& get();

  std::recursive_mutex& lock() { return lock_; }
  HMENU create();
  Menu* find(HMENU h);
  // Removes the menu and, unless keep_submenus, every menu it opens.
  bool destroy(HMENU h);
  // By position in this menu, or by command anywhere below it (depth first).
  std::optional<ItemRef> locate(HMENU h, UINT item, bool by_position);

 private:
  std::recursive_mutex lock_;
  std::unordered_map<HMENU, Menu> menus_;
  uintptr_t next_ = 0;
};

// Sets the last error when the menu handle is not one of ours.
Menu* menu_or_error(MenuTable& t, HMENU h);

}  // namespace hb::res
