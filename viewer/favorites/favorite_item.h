// One favorite or folder of the viewer's favorites and the model that holds
// their tree under the root "Favorites", read from and written to
// "favorites.ini" beside the program. Used by favorites_ctrl, its dialogs and
// the frame's favorites commands.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class favorite_item {
 public:
  favorite_item();
  virtual ~favorite_item() = default;

  // Empties the texts, gives a fresh braced GUID id, clears flags and handles.
  void reset();
  void add_child(std::unique_ptr<favorite_item> child);
  // Takes the item out of its parent's children and hands it back (null when
  // it has no parent or is not found there).
  std::unique_ptr<favorite_item> detach();
  HMENU new_submenu();

  favorite_item* parent = nullptr;
  std::string caption;
  std::string id;
  std::string link_path;
  bool folder = false;
  bool expand = false;
  HTREEITEM tree_item = nullptr;
  HMENU submenu = nullptr;
  int menu_id = -1;
  std::vector<std::unique_ptr<favorite_item>> children;
};

// A fresh id in registry form: "{" 8-4-4-4-12 upper-case hex digits "}".
std::string new_favorite_id();

// "favorites.ini" in the program's folder.
std::string get_favorites_ini_path();

class favorites_model {
 public:
  static constexpr int empty_menu_id = 64535;
  static constexpr int last_menu_id = 65535;
  static constexpr char root_id[] = "Favorites";
  // Levels of folders read below the root; deeper ones are left out.
  static constexpr int max_depth = 256;

  // An empty path stands for the program's "favorites.ini".
  explicit favorites_model(std::string ini_path = {});

  // Deletes the tree and reads it anew from the file.
  bool create();
  bool load(favorite_item& item);
  bool save(bool with_expand);
  // Deletes the section of every item (children before the item).
  bool erase();
  bool fill_menu(HMENU menu);
  bool clear_menu_tail(HMENU menu);
  favorite_item* find_by_menu_id(int id) const;
  // Compares ids without regard to case.
  favorite_item* find_by_id(const std::string& id) const;

  favorite_item* root() const { return root_.get(); }
  std::string ini_path() const;

 private:
  bool load_below(favorite_item& item, std::unordered_set<std::string>& seen, int depth);
  bool save_item(const favorite_item& item, bool with_expand) const;
  bool erase_item(const favorite_item& item) const;
  void fill_folder(HMENU menu, favorite_item& folder, int& next_id);

  std::string ini_path_;
  std::unique_ptr<favorite_item> root_;
};
