// A favorite or folder: its fresh GUID id, its children and its submenu.
#include "favorites/favorite_item.h"

#include <algorithm>
#include <cstdio>

#include "app/viewer_paths.h"

// Gives favorites their identity and keeps the ownership of their tree: a parent owns its children
// through unique_ptr, and each child points back with a plain pointer. add_child and detach change
// both sides together, so items should be moved through them.
std::string new_favorite_id() {
  GUID guid{};
  CoCreateGuid(&guid);
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

std::string get_favorites_ini_path() {
  const std::string& folder = program_folder();
  // The name is appended without a separator, so the folder must already end in one. An unknown
  // folder gives an empty path.
  return folder.empty() ? std::string() : folder + "favorites.ini";
}

favorite_item::favorite_item() {
  reset();
}

// Leaves parent and children alone, and only forgets the menu and tree handles without destroying
// what they refer to.
void favorite_item::reset() {
  caption.clear();
  link_path.clear();
  id = new_favorite_id();
  folder = expand = false;
  tree_item = nullptr;
  submenu = nullptr;
  menu_id = -1;
}

void favorite_item::add_child(std::unique_ptr<favorite_item> child) {
  child->parent = this;
  children.push_back(std::move(child));
}

std::unique_ptr<favorite_item> favorite_item::detach() {
  if (!parent) return nullptr;
  auto& siblings = parent->children;
  auto at = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& child) { return child.get() == this; });
  if (at == siblings.end()) return nullptr;
  // Ownership is moved out before the emptied slot is erased; erasing first would destroy this
  // very object.
  std::unique_ptr<favorite_item> self = std::move(*at);
  siblings.erase(at);
  parent = nullptr;
  return self;
}

HMENU favorite_item::new_submenu() {
  // The previous one went with the Favorites menu's tail.
  submenu = CreatePopupMenu();
  return submenu;
}
