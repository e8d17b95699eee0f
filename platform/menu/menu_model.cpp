/*
 * Keeps menus in one table, from handle to item list, behind a recursive lock. The methods call
 * each other and themselves while holding it. Pointers they return lead into the table, so a
 * caller must hold the lock while using them.
 */
#include "menu/menu_model.h"

#include "win/kernel.h"

namespace hb::res {

MenuTable& MenuTable::get() {
  static MenuTable* t = new MenuTable;  // used until the last module unloads
  return *t;
}

HMENU MenuTable::create() {
  std::lock_guard g(lock_);
  // Small distinct values, never 0, apart from other handle kinds.
  HMENU h = reinterpret_cast<HMENU>(0x4D000000u + 4 * ++next_);
  menus_[h] = Menu{};
  return h;
}

Menu* MenuTable::find(HMENU h) {
  std::lock_guard g(lock_);
  auto it = menus_.find(h);
  return it == menus_.end() ? nullptr : &it->second;
}

bool MenuTable::destroy(HMENU h) {
  std::lock_guard g(lock_);
  auto it = menus_.find(h);
  if (it == menus_.end()) return false;
  std::vector<HMENU> subs;
  for (const MenuItem& i : it->second.items)
    if (i.submenu) subs.push_back(i.submenu);
  // Erased before its submenus are destroyed, so a menu reached again through them is simply not
  // found and the recursion ends.
  menus_.erase(it);
  for (HMENU s : subs) destroy(s);
  return true;
}

std::optional<ItemRef> MenuTable::locate(HMENU h, UINT item, bool by_position) {
  std::lock_guard g(lock_);
  Menu* m = find(h);
  if (!m) return std::nullopt;
  if (by_position) {
    if (item >= m->items.size()) return std::nullopt;
    return ItemRef{m, item};
  }
  // Depth first: a submenu's contents are searched before the items after it. Separators do not
  // match, nor does a submenu item with id 0.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!it.submenu && it.id == item && !(it.type & MFT_SEPARATOR)) return ItemRef{m, i};
    if (it.submenu) {
      if (it.id == item && item != 0) return ItemRef{m, i};
      if (auto below = locate(it.submenu, item, false)) return below;
    }
  }
  return std::nullopt;
}

Menu* menu_or_error(MenuTable& t, HMENU h) {
  Menu* m = t.find(h);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

}  // namespace hb::res
