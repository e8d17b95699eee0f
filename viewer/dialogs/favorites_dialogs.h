// The favorites dialogs: Add to Favorites (135), New Favorites Folder (136),
// Organize Favorites (137) and Select Favorites Folder (138). Used by the
// frame's favorites commands and by each other.
#pragma once

#include <windows.h>

#include <string>

#include "favorites/favorites_ctrl.h"
#include "ui/dlg_impl.h"

class favorites_new_folder_dlg : public dlg_impl {
 public:
  favorites_new_folder_dlg();
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;
  std::string name;

 private:
  void update();
};

class favorites_add_to_dlg : public dlg_impl {
 public:
  // The tree reads its own copy of the favorites from ini_path (empty: the program's file).
  favorites_add_to_dlg(std::string proposed_name, std::string link_path, std::string ini_path = {});
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;
  favorites_model* model() { return tree_.model(); }
  favorites_ctrl& tree() { return tree_; }

 private:
  void update();
  void new_folder();
  std::string proposed_name_, link_path_;
  favorites_ctrl tree_;
};

class favorites_organize_dlg : public dlg_impl {
 public:
  explicit favorites_organize_dlg(std::string ini_path = {});
  ~favorites_organize_dlg() override;
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_help(HELPINFO* info) override;
  favorites_model* model() { return tree_.model(); }
  favorites_ctrl& tree() { return tree_; }

 private:
  void update();
  void create_folder();
  void move_to_folder();
  favorites_ctrl tree_;
  HFONT bold_ = nullptr;
};

class favorites_move_dlg : public dlg_impl {
 public:
  explicit favorites_move_dlg(favorites_model* shared);
  LRESULT on_init_dialog() override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;
  std::string chosen_id;

 private:
  favorites_ctrl tree_;
};
