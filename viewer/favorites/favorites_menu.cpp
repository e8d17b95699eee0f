// The Favorites menu's tail: cleared after its first separator and refilled from the model.
#include "favorites/favorite_item.h"
#include "favorites/favorites_strings.h"

bool favorites_model::clear_menu_tail(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  int separator = -1;
  for (int at = 0; at < count && separator < 0; ++at)
    if (GetMenuItemID(menu, at) == 0) separator = at;
  if (separator < 0) return false;
  for (int at = count - 1; at > separator; --at) DeleteMenu(menu, at, MF_BYPOSITION);
  return true;
}

bool favorites_model::fill_menu(HMENU menu) {
  if (!root_ || !menu) return false;
  if (root_->children.empty()) {
    const std::string empty = favorites_string(favorites_string_id::empty_menu);
    return AppendMenuA(menu, MF_STRING | MF_GRAYED, empty_menu_id, empty.c_str());
  }
  int next_id = empty_menu_id + 1;
  fill_folder(menu, *root_, next_id);
  return true;
}

void favorites_model::fill_folder(HMENU menu, favorite_item& folder, int& next_id) {
  for (auto& child : folder.children) {
    // Ids past the last one would fall on other commands: those favorites stay off the menu.
    if (next_id > last_menu_id) return;
    child->menu_id = next_id++;
    if (child->folder) {
      HMENU submenu = child->new_submenu();
      fill_folder(submenu, *child, next_id);
      AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                  child->caption.c_str());
    } else {
      AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(child->menu_id), child->caption.c_str());
    }
  }
}
