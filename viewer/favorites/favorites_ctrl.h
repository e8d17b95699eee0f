// The tree control that shows a favorites model: the frame's favorites page
// (with the frame as owner) and the trees of the favorites dialogs. Used by
// the frame's favorites commands and the dialogs.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <memory>
#include <string>

#include "favorites/favorite_item.h"
#include "panes/panes.h"
#include "ui/alpha_image.h"
#include "ui/win_impl.h"

// Couples a Win32 tree view with a favorites_model: the control holds a model of its own and can
// be given one to share through share_model. The frame calls set_owner before attach, then reload,
// then selects the root's tree item and applies the expand states last, once the tree items exist.
// The rest of the frame works with tree items and ids and asks this class for the favorite behind
// them.
class main_frame;

class favorites_ctrl : public win_impl {
 public:
  favorites_ctrl();
  ~favorites_ctrl() override;

  favorites_model* model();
  // The pointer is kept without ownership, so a shared model must outlive its use here; null
  // stands for no shared model.
  void share_model(favorites_model* shared) { shared_ = shared; }
  void set_folders_only(bool folders_only) { folders_only_ = folders_only; }
  void set_owner(main_frame* owner) { owner_ = owner; }
  // The file the own model reads and writes (tests and the dialogs point it elsewhere).
  void set_ini_path(const std::string& path) { own_ = favorites_model(path); }

  bool reload();
  bool fill();
  HTREEITEM add_folder(const std::string& caption);
  HTREEITEM add_link(const std::string& caption, const std::string& link_path);
  bool delete_caret();
  bool move_caret_to(const std::string& folder_id);
  bool edit_caret_label();

  bool is_caret_folder();
  bool is_caret_root();
  bool is_caret_below_root();
  bool is_caret_subfolder();
  std::string caret_id();
  std::string caret_caption();
  std::string caret_description();
  // The frame's context menu takes an empty result to mean a folder, and any other as the path of
  // the console node to select.
  std::string link_of(HTREEITEM item);
  HTREEITEM tree_item_by_menu_id(int id);
  HTREEITEM tree_item_by_id(const std::string& id);

  void store_expand_states();
  void apply_expand_states();
  void expand_all();
  bool select(HTREEITEM item);
  bool expand_to(HTREEITEM item);
  bool remove_links_to(const std::string& path);
  bool is_editing() const { return editing_; }

  HTREEITEM caret() const;
  favorite_item* item_of(HTREEITEM item) const;

  void on_attach() override;
  LRESULT on_destroy() override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_context_menu(POINT* pt) override;

 private:
  HTREEITEM insert(favorite_item& item, HTREEITEM parent);
  HTREEITEM add_item(const std::string& caption, const std::string& link_path, bool folder);
  void remove_item(favorite_item& item);
  void remove_links_below(favorite_item& item, const std::string& path);
  template <typename Visit>
  void walk_tree(HTREEITEM item, const Visit& visit);
  LRESULT custom_draw(NMTVCUSTOMDRAW* draw);
  LRESULT begin_edit(HTREEITEM item);
  LRESULT end_edit(HTREEITEM item, bool cancelled);
  void set_folder_image(HTREEITEM item, bool open);

  main_frame* owner_ = nullptr;
  std::unique_ptr<alpha_image_list> images_;
  // The defaults match what add_icon returns when the closed, open and link icons go into an empty
  // list in that order: 0, 1, 2.
  int closed_icon_ = 0, open_icon_ = 1, link_icon_ = 2;
  HIMAGELIST space_list_ = nullptr;
  // set_ini_path replaces this model whole, so item pointers taken from the earlier tree become
  // invalid and its root is null until create runs again.
  favorites_model own_;
  favorites_model* shared_ = nullptr;
  bool folders_only_ = false;
  editor_box editor_;
  bool editing_ = false;
};
