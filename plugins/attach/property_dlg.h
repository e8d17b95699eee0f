// The rule editor page of attachguard's properties sheet (property_dlg)
// and its dialog for a new file type (new_file_type_dlg). The page edits
// copies of the plug-in's rules: the plug-in's change only on Apply. Used by
// the plug-in object's code 35 and its tests.
#pragma once

#include <map>
#include <string>

#include <commctrl.h>
#include <windows.h>

#include "plugin_fw/sheets/page_impl.h"
#include "plugin_fw/ui/active_text_ctrl.h"
#include "rule_file.h"
#include "ui/check_list_ctrl.h"

class CFileProtect;

class property_dlg : public page_impl {
 public:
  explicit property_dlg(CFileProtect& plugin);
  ~property_dlg() override;

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  // The plug-in takes the page's rules.
  void on_apply() override;

  void fill_list();
  void on_selection_changed();
  void on_check_changed();
  void show_description();
  void on_new();
  void on_remove();
  void on_default();

  CFileProtect& plugin;
  rule_list* rules;  // copies of the plug-in's, counted
  check_list_ctrl actions;
  list_ctrl types;
  active_text_ctrl description;

 private:
  void start_action_list();
  void start_type_list();
  void replace_description_control();
  // The rule of the selected item (and its index), or null.
  rule_file* selected_rule(int* index = nullptr);
  int add_item(rule_file* rule, int at);
  void select(int index);
  void enable_action_controls(bool on);
  HICON small_icon(rule_file* rule);
  void forget_icons();

  HIMAGELIST images = nullptr;  // the type list's: it frees them
  std::map<const rule_file*, HICON> icons;
};

class new_file_type_dlg : public dlg_impl {
 public:
  new_file_type_dlg();
  ~new_file_type_dlg() override;

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  // Shows the type's description and icon; OK only with a type.
  void refresh();

  std::string file_type;    // at most 259 bytes
  std::string description;  // at most 255 bytes

 private:
  HICON icon = nullptr;
};
