// The frame's favorites commands and the favorites' parts of its menus, routing and notifications.
#include "favorites/favorites_commands.h"

#include "dialogs/favorites_dialogs.h"
#include "favorites/favorites_ctrl.h"
#include "frame/main_frame.h"

namespace {

// Carries out the favorites commands on the frame's tree and links that tree with the frame's
// menus and console tree. A command first checks its conditions and answers 0 when they fail; with
// execute zero it stops there, so the same function serves for state and action. Adding and
// organizing save the current tree, let a dialog edit a second copy read from that file, and after
// OK write that copy back and reload. The other functions act directly on the frame's own model.
favorites_ctrl* frame_tree(main_frame& frame) {
  return frame.favorites();
}

bool favorites_page_current(main_frame& frame) {
  return frame.favorites_tree() && IsWindowVisible(frame.favorites_tree());
}

// After OK in a dialog: the file is rewritten from the dialog's model and the tree reread.
void take_dialog_model(favorites_ctrl& tree, favorites_model& dialog_model) {
  // Erased through the old model, which still knows the sections of items deleted in the dialog;
  // saving alone would leave those behind. The reload must come after the save, since it reads the
  // file.
  tree.model()->erase();
  dialog_model.save(false);
  tree.reload();
  tree.apply_expand_states();
}

// The model learns which folders are open only from the tree, so the states are collected before
// saving.
void save_with_expand(favorites_ctrl& tree) {
  tree.store_expand_states();
  tree.model()->save(true);
}

}  // namespace

int favorites_add_to(main_frame& frame, int execute) {
  favorites_ctrl* tree = frame_tree(frame);
  HTREEITEM open = frame.open_item();
  if (!tree || !frame.view_window() || !open) return 0;
  // Both texts are copied here, before the modal dialog runs.
  const std::string label = frame.node_label(open), path = frame.node_path(open);
  if (label.empty() || path.empty()) return 0;
  if (!execute) return 1;
  // The dialog reads its own copy from the file, so unsaved changes, such as a renamed label, must
  // be written first.
  save_with_expand(*tree);
  favorites_add_to_dlg dialog(label, path, tree->model()->ini_path());
  if (dialog.run_modal(frame.window) == IDOK) take_dialog_model(*tree, *dialog.model());
  return 1;
}

int favorites_organize(main_frame& frame, int execute) {
  favorites_ctrl* tree = frame_tree(frame);
  if (!tree) return 0;
  if (!execute) return 1;
  save_with_expand(*tree);
  favorites_organize_dlg dialog(tree->model()->ini_path());
  if (dialog.run_modal(frame.window) == IDOK) take_dialog_model(*tree, *dialog.model());
  return 1;
}

int favorites_remove(main_frame& frame, int execute) {
  favorites_ctrl* tree = frame_tree(frame);
  if (!tree || !favorites_page_current(frame) || !tree->is_caret_below_root()) return 0;
  if (!execute) return 1;
  // Erasing comes before the deletion, while the model can still reach the sections of the item
  // and its children. The save then writes back what is left.
  tree->model()->erase();
  tree->delete_caret();
  save_with_expand(*tree);
  return 1;
}

// Only opens the label edit. The new caption reaches the model when the edit ends, and the file at
// a later save.
int favorites_rename(main_frame& frame, int execute) {
  favorites_ctrl* tree = frame_tree(frame);
  if (!tree || !favorites_page_current(frame) || !tree->is_caret_subfolder()) return 0;
  if (!execute) return 1;
  tree->edit_caret_label();
  return 1;
}

// The -1 keeps a foreign id apart from a favorites command that is merely disabled, which gives 0.
int favorites_command_state(main_frame& frame, int id, int execute) {
  switch (id) {
    case favorites_command::add_to: return favorites_add_to(frame, execute);
    case favorites_command::organize: return favorites_organize(frame, execute);
    case favorites_command::remove: return favorites_remove(frame, execute);
    case favorites_command::rename: return favorites_rename(frame, execute);
    default: return -1;
  }
}

bool favorites_route_menu_id(main_frame& frame, int id) {
  if (id < favorites_command::empty_menu_id || id > favorites_command::last_menu_id) return false;
  // An id without a favorite gives a null item, which select() ignores; the id still counts as
  // handled, even without a tree.
  if (favorites_ctrl* tree = frame_tree(frame)) tree->select(tree->tree_item_by_menu_id(id));
  return true;
}

bool favorites_refill_menu(main_frame& frame, HMENU favorites_popup) {
  favorites_ctrl* tree = frame_tree(frame);
  if (!tree || !favorites_popup) return false;
  // Without clearing first, each refill would add the favorites again below the old ones.
  tree->model()->clear_menu_tail(favorites_popup);
  return tree->model()->fill_menu(favorites_popup);
}

bool favorites_open_selection(main_frame& frame, HTREEITEM item) {
  favorites_ctrl* tree = frame_tree(frame);
  if (!tree) return false;
  const std::string path = tree->link_of(item);
  if (path.empty()) return false;
  HWND console = frame.console_tree();
  HTREEITEM node = nullptr;
  // The console tree can have several top-level items, so each one's branch is searched until the
  // path is found.
  for (auto top = reinterpret_cast<HTREEITEM>(SendMessageA(console, TVM_GETNEXTITEM, TVGN_ROOT, 0));
       top && !node;
       top = reinterpret_cast<HTREEITEM>(
           SendMessageA(console, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(top))))
    node = frame.find_item_by_path(path, top);
  // A link whose node isn't in the console tree leaves the selection there unchanged.
  if (!node) return false;
  SendMessageA(console, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
  return true;
}

bool favorites_node_removed(main_frame& frame, const char* path) {
  favorites_ctrl* tree = frame_tree(frame);
  return tree && path && tree->remove_links_to(path);
}

bool favorites_is_editing(main_frame& frame) {
  favorites_ctrl* tree = frame_tree(frame);
  return tree && tree->is_editing();
}

bool favorites_save_state(main_frame& frame) {
  favorites_ctrl* tree = frame_tree(frame);
  if (!tree) return false;
  save_with_expand(*tree);
  return true;
}
