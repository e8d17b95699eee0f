// The process-wide menu table: creating, finding, locating items and destroying menus.
#include "menu/menu_model.h"

#include "win/kernel.h"

namespace hb::menu {

menu_table& menu_table::get() {
  static menu_table* t = new menu_table;  // used until the last module unloads
  return *t;
}

HMENU menu_table::create() {
  std::lock_guard g(lock_);
  // Small distinct values, never 0, apart from other handle kinds.
  HMENU h = reinterpret_cast<HMENU>(0x4D000000u + 4 * ++next_);
  menus_[h] = menu_data{};
  return h;
}

menu_data* menu_table::find(HMENU h) {
  std::lock_guard g(lock_);
  auto it = menus_.find(h);
  return it == menus_.end() ? nullptr : &it->second;
}

bool menu_table::destroy(HMENU h) {
  std::lock_guard g(lock_);
  auto it = menus_.find(h);
  if (it == menus_.end()) return false;
  std::vector<HMENU> subs;
  for (const menu_item& i : it->second.items)
    if (i.submenu) subs.push_back(i.submenu);
  menus_.erase(it);
  for (HMENU s : subs) destroy(s);
  return true;
}

std::optional<item_ref> menu_table::locate(HMENU h, UINT item, bool by_position) {
  std::lock_guard g(lock_);
  menu_data* m = find(h);
  if (!m) return std::nullopt;
  if (by_position) {
    if (item >= m->items.size()) return std::nullopt;
    return item_ref{m, item};
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const menu_item& it = m->items[i];
    if (!it.submenu && it.id == item && !(it.type & MFT_SEPARATOR)) return item_ref{m, i};
    if (it.submenu) {
      if (it.id == item && item != 0) return item_ref{m, i};
      if (auto below = locate(it.submenu, item, false)) return below;
    }
  }
  return std::nullopt;
}

menu_data* menu_or_error(menu_table& t, HMENU h) {
  menu_data* m = t.find(h);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

}  // namespace hb::menu
