// host_config_ctrl: the items of one configuration in a tree (groups in
// bold, then their items) with a "Setting" column and, for the selected item, one choice button per
// allowed state in the dialog's "Properties" box with the item's description
// below it. It edits a copy, read back by its owner after OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "host_config.h"
#include "header_tree_ctrl.h"

class host_config_ctrl : public header_tree_ctrl {
 public:
  host_config_ctrl() = default;

  // Copies the configuration; the reference stands for state 0 (null for
  // "*" and "@mail" themselves).
  void set_config(const host_config& config, const host_config* default_reference);
  void set_details_area(HWND dialog, HWND description, HWND box);
  void set_mail_mode(bool on) { mail_mode = on; }
  // Subclasses the template's tree and builds it.
  bool attach_tree(HWND tree);

  // The choice buttons' commands: the selected item takes that button's
  // state; true when handled.
  bool on_choice(int command_id);
  // Every item back to 0 (the default reference's states).
  void reset_all();
  // The tree, the box and the choice buttons follow on.
  void enable(bool on);

  const host_config& configuration() const { return *config; }
  // The state the item shows: its own, or the reference's for 0.
  int effective_state(int item) const;
  // Items 10-12 are disabled while JavaScript and VBScript both block.
  bool is_enabled(int item) const;
  // The "Setting" text of an item: its state's name, "*" and the
  // reference's for 0, "Disabled" for a disabled item.
  std::string setting_text(int item) const;
  HWND choice_button(int position) const;

  // The "Feature" cell is the node's name, the "Setting" cell the item's
  // setting in its colour.
  void get_cell(const NMTVCUSTOMDRAW& request, LPARAM data, int column, cell& out) override;
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  LRESULT on_destroy() override;

 private:
  struct node_record {
    int item;  // -1 for a group
    UINT name_id;
    UINT description_id;
    HTREEITEM node;
  };
  void build_tree();
  void load_images();
  void show_details(const node_record* record);
  const node_record* selected_record() const;

  std::unique_ptr<host_config> config = std::make_unique<host_config>();
  const host_config* reference = nullptr;
  bool mail_mode = false;
  HWND dialog = nullptr;
  HWND description = nullptr;
  HWND box = nullptr;
  RECT box_rect{};
  std::vector<HWND> choices;
  std::vector<node_record> records;  // a node's item data is its index here
  HIMAGELIST images = nullptr;       // the groups' icons
};
