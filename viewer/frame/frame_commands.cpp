// The frame's commands as far as they reach today (routing, toolbar states) and its saved state.
#include <vector>

#include "app/viewer_paths.h"
#include "favorites/favorites_commands.h"
#include "frame/main_frame.h"
#include "res/resource_ids.h"

namespace {

constexpr char kState[] = "State";
constexpr char kTreeExpand[] = "TreeExpand";

HTREEITEM next_item(HWND tree, UINT relation, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

int view_state(command_site* site, const char* name) {
  if (!site) return 0;
  int id = site->find_id(name);
  return id == -1 ? 0 : site->query_state(id);
}

}  // namespace

int main_frame::on_command(int id, int execute) {
  // The frame's own command table is still to come: only the favorites' commands are available.
  const int state = favorites_command_state(*this, id, execute);
  return state < 0 ? 0 : state;
}

LRESULT main_frame::on_command(WPARAM wparam) {
  return route_command(wparam);
}

LRESULT main_frame::route_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  if (on_command(id, 1)) return 0;
  if (favorites_route_menu_id(*this, id)) return 0;
  if (wparam >= static_cast<WPARAM>(first_view_menu_id) &&
      wparam <= static_cast<WPARAM>(last_view_menu_id) && merged_menu_ && view_window_) {
    if (command_site* site = view_command_site())
      site->execute(find_command_value(static_cast<int>(wparam)));
    return 0;
  }
  return default_proc();
}

void main_frame::update_toolbar_states() {
  if (!toolbar_shown_ || !toolbar_.window) return;
  auto set = [this](int command, int state) {
    SendMessageA(toolbar_.window, TB_SETSTATE, command, MAKELONG(state, 0));
  };
  for (int command : {ID_BACK, ID_FORWARD, ID_UP_LEVEL})
    set(command, on_command(command, 0) == 1 ? TBSTATE_ENABLED : 0);
  command_site* site = view_command_site();
  set(ID_EXPORT, view_state(site, "log_write_all_records") == 1 ? TBSTATE_ENABLED : 0);
  const int live = view_state(site, "log_live_log");
  set(ID_LIVE_LOG, live == 2 ? TBSTATE_ENABLED | TBSTATE_PRESSED : live == 1 ? TBSTATE_ENABLED : 0);
}

void main_frame::save_tree_expand(HTREEITEM item, const std::string& file) {
  const std::string key = node_key(item);
  if (key.empty()) return;
  std::string found;
  settings_read_bool(kTreeExpand, key.c_str(), file, &found);
  settings_write_bool(kTreeExpand, key.c_str(), is_item_expanded(tree_.window, item), found, file);
  for (HTREEITEM child = next_item(tree_.window, TVGN_CHILD, item); child;
       child = next_item(tree_.window, TVGN_NEXT, child))
    save_tree_expand(child, file);
}

void main_frame::restore_tree_expand(HTREEITEM item, const std::string& file) {
  const std::string key = node_key(item);
  if (key.empty()) return;
  if (settings_read_bool(kTreeExpand, key.c_str(), file))
    SendMessageA(tree_.window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  for (HTREEITEM child = next_item(tree_.window, TVGN_CHILD, item); child;
       child = next_item(tree_.window, TVGN_NEXT, child))
    restore_tree_expand(child, file);
}

bool main_frame::save_state() {
  if (!window) return false;
  const std::string& file = get_settings_ini_path();
  state_.tree_shown = splitter_.is_left_pane_shown();
  state_.toolbar_shown = toolbar_shown_;
  state_.description_shown = splitter_.is_caption_shown();
  state_.status_shown = status_bar_shown_;
  state_.take_from_window(window);
  state_.write();
  WritePrivateProfileStringA(kState, "SlitterWidth",
                             std::to_string(splitter_.bar_position()).c_str(), file.c_str());
  WritePrivateProfileStringA(kState, "ActiveItem", node_key(open_item_).c_str(), file.c_str());
  if (HTREEITEM root = first_root()) save_tree_expand(root, file);
  favorites_save_state(*this);
  return true;
}

bool main_frame::restore_state(bool restore_active_item) {
  if (!window) return false;
  const std::string& file = get_settings_ini_path();
  splitter_.set_bar_position(
      static_cast<int>(GetPrivateProfileIntA(kState, "SlitterWidth", 200, file.c_str())));
  if (HTREEITEM root = first_root()) restore_tree_expand(root, file);
  if (restore_active_item && tree_.window) {
    char key[1025] = {};
    GetPrivateProfileStringA(kState, "ActiveItem", "", key, 1024, file.c_str());
    HTREEITEM item = key[0] ? find_item_by_key(key, first_root()) : nullptr;
    if (!item) item = first_root();
    if (item) {
      SendMessageA(tree_.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      SendMessageA(tree_.window, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    }
  }
  return true;
}
