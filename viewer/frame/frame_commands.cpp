// The frame's commands: the executor, WM_COMMAND routing, toolbar states; and its saved state.
#include <commctrl.h>

#include <iterator>
#include <vector>

#include "app/viewer_paths.h"
#include "favorites/favorites_commands.h"
#include "frame/main_frame.h"
#include "frame/outside_parts.h"
#include "frame/viewer_help.h"
#include "res/resource_ids.h"

namespace {

// Runs the frame's commands and keeps its state between sessions. on_command serves two purposes:
// with execute 0 it reports whether a command is available, otherwise it also carries it out, so
// toolbar states and execution follow the same conditions. WM_COMMAND passes through
// route_command, which tries the frame's commands, then the favorites ids, then the ids of the
// view's menu, and last the default procedure. save_state and restore_state share one settings
// file, in which tree items are found again by their node key.
constexpr char kState[] = "State";
constexpr char kTreeExpand[] = "TreeExpand";

HTREEITEM next_item(HWND tree, UINT relation, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Whether some item of the subtree that has children is not yet in the wanted state.
bool any_to_change(HWND tree, HTREEITEM item, bool expand) {
  HTREEITEM child = next_item(tree, TVGN_CHILD, item);
  if (!child) return false;
  // Items without children are passed over above, as they have nothing to expand: a collapsed
  // folder with one leaf counts when expanding, the leaf does not.
  if (is_item_expanded(tree, item) != expand) return true;
  for (; child; child = next_item(tree, TVGN_NEXT, child))
    if (any_to_change(tree, child, expand)) return true;
  return false;
}

void change_subtree(HWND tree, HTREEITEM item, bool expand) {
  HTREEITEM child = next_item(tree, TVGN_CHILD, item);
  if (!child) return;
  SendMessageA(tree, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
  // The first child is asked for again after the expand message, since a handler of its
  // notification may have changed the children.
  for (child = next_item(tree, TVGN_CHILD, item); child; child = next_item(tree, TVGN_NEXT, child))
    change_subtree(tree, child, expand);
}

// A missing view and a command the view does not know both read as 0, the same as unavailable.
int view_state(command_site* site, const char* name) {
  if (!site) return 0;
  int id = site->find_id(name);
  return id == -1 ? 0 : site->query_state(id);
}

}  // namespace

// The result is 0 for an unknown or unavailable command and a nonzero state otherwise;
// route_command stops at the first nonzero answer.
int main_frame::on_command(int id, int execute) {
  const int favorites = favorites_command_state(*this, id, execute);
  // The favorites code answers -1 for an id that is not its own, so a 0 from it is final and does
  // not reach the switch.
  if (favorites != -1) return favorites;
  switch (id) {
    case ID_VIEWER_EXIT:
      if (execute && window) DestroyWindow(window);
      return 1;
    case ID_VIEWER_ABOUT:
      if (execute) show_about_dialog(*this);
      return 1;
    case ID_LAYOUT:
      if (execute) show_customize_view_dialog(*this);
      return 1;
    case ID_CONTENT_HELP:
      if (execute) show_help_topic(window, "about");
      return 1;
    case ID_ACTIVATE_TREE:
    case ID_ACTIVATE_FAVORITES:
      // The page index is 0 for the console tree and 1 for the favorites.
      if (execute) tab_.select_page(id == ID_ACTIVATE_TREE ? 0 : 1);
      return 1;
    case ID_SHOW_CONSOLE:
      // Passes the opposite of the present state, which makes the command a toggle.
      if (execute) on_show_part(frame_message::show_tree, !splitter_.is_left_pane_shown());
      return 1;
    case ID_CONTEXT_HELP:
      if (execute && window) SendMessageA(window, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
      return 1;
    case ID_RUN_HARBELT:
      if (execute)
        if (HANDLE started = show_firewall_program()) CloseHandle(started);
      return 1;
    case ID_EXPORT: return run_view_command("log_export", execute, false);
    case ID_LIVE_LOG: return run_view_command("log_live_log", execute, true);
    case ID_FILTER_RESET: return run_view_command("log_filter_reset", execute, false);
    case ID_BACK:
    case ID_FORWARD: return run_history_command(id, execute);
    case ID_UP_LEVEL:
    case ID_EXPAND_ALL:
    case ID_COLLAPSE_ALL:
    case ID_EDIT_TREE_ITEM: return run_tree_command(id, execute);
    case ID_REPAIR_DB:
    case ID_CLEANER_OPTIONS: return run_outside_command(id, execute);
    default: return 0;
  }
}

// With pass_state the view's own state is returned, so a live log can report 2 for switched on.
// Without it just a state of 1 counts as available, and 2 would give 0.
int main_frame::run_view_command(const char* name, int execute, bool pass_state) {
  command_site* site = view_command_site();
  if (!site) return 0;
  const int command = site->find_id(name);
  if (command == -1) return 0;
  const int state = site->query_state(command);
  const bool available = pass_state ? state != 0 : state == 1;
  if (!available) return 0;
  if (execute) site->execute(command);
  return pass_state ? state : 1;
}

int main_frame::run_history_command(int id, int execute) {
  // The end iterator stands for no current entry, and stepping back or forward from it would be
  // invalid.
  if (current_entry_ == history_.end()) return 0;
  std::list<HTREEITEM>::iterator target;
  if (id == ID_BACK) {
    if (current_entry_ == history_.begin()) return 0;
    target = std::prev(current_entry_);
  } else {
    // Stepping forward is valid since current_entry_ is a real entry here; landing on the end
    // means there is nothing to go forward to.
    target = std::next(current_entry_);
    if (target == history_.end()) return 0;
  }
  if (execute) {
    current_entry_ = target;
    // Set before the selection message, because the tree view sends its change notification before
    // that call returns, and a handler can then already read it.
    navigating_item_ = *target;
    SendMessageA(tree_.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(*target));
  }
  return 1;
}

int main_frame::run_tree_command(int id, int execute) {
  // Works on the page in front, so the same command acts on the console tree or on the favorites.
  HWND tree = tab_.current_page();
  if (!tree) return 0;
  HTREEITEM selected = next_item(tree, TVGN_CARET, nullptr);
  if (!selected) return 0;
  switch (id) {
    case ID_UP_LEVEL: {
      HTREEITEM parent = next_item(tree, TVGN_PARENT, selected);
      if (!splitter_.is_left_pane_shown() || !parent) return 0;
      if (execute) SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(parent));
      return 1;
    }
    case ID_EXPAND_ALL:
    case ID_COLLAPSE_ALL: {
      const bool expand = id == ID_EXPAND_ALL;
      // Unavailable when the subtree is already wholly in the wanted state, so Expand All is
      // refused on a fully expanded branch while Collapse All is still offered.
      if (!next_item(tree, TVGN_CHILD, selected) || !any_to_change(tree, selected, expand))
        return 0;
      if (execute) change_subtree(tree, selected, expand);
      return 1;
    }
    // Of the ids that on_command sends here, this leaves ID_EDIT_TREE_ITEM, which is available
    // whenever an item is selected.
    default:
      if (execute) SendMessageA(tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(selected));
      return 1;
  }
}

int main_frame::run_outside_command(int id, int execute) {
  // The database's module is used only when something else already loaded it.
  HMODULE data = GetModuleHandleA("hb_data.dll");
  if (!data) return 0;
  using remote_dialog_fn = BOOL (*)(HWND);
  // The cast goes through void* because GetProcAddress returns a generic function pointer of
  // another type.
  auto fn = reinterpret_cast<remote_dialog_fn>(reinterpret_cast<void*>(GetProcAddress(
      data, id == ID_REPAIR_DB ? "remote_repair" : "remote_cleaner_options")));
  if (!fn) return 0;
  if (execute) fn(window);
  return 1;
}

LRESULT main_frame::on_command(WPARAM wparam) {
  return route_command(wparam);
}

LRESULT main_frame::route_command(WPARAM wparam) {
  // The low word holds the id; the high word tells a menu choice (0) from an accelerator (1).
  const int id = LOWORD(wparam);
  if (on_command(id, 1)) return 0;
  // The whole wparam is compared, so an accelerator, whose high word of 1 makes it at least 65536,
  // is not taken for a favorite.
  if (wparam >= static_cast<WPARAM>(first_favorite_menu_id) && wparam <= 65535) {
    favorites_route_menu_id(*this, static_cast<int>(wparam));
    return 0;
  }
  if (wparam >= static_cast<WPARAM>(first_view_menu_id) &&
      wparam <= static_cast<WPARAM>(last_view_menu_id) && merged_menu_ && view_window_) {
    // The menu id is not the view's own number: find_command_value turns it back into the command
    // that the view executes.
    if (command_site* site = view_command_site())
      site->execute(find_command_value(static_cast<int>(wparam)));
    return 0;
  }
  return default_proc();
}

void main_frame::update_toolbar_states() {
  if (!toolbar_shown_ || !toolbar_.window) return;
  auto set = [this](int command, int state) {
    // TB_SETSTATE takes the state in the low word of its last argument.
    SendMessageA(toolbar_.window, TB_SETSTATE, command, MAKELONG(state, 0));
  };
  // The query with execute 0 has no side effects, so it can be repeated at each update.
  for (int command : {ID_BACK, ID_FORWARD, ID_UP_LEVEL})
    set(command, on_command(command, 0) == 1 ? TBSTATE_ENABLED : 0);
  command_site* site = view_command_site();
  set(ID_EXPORT, view_state(site, "log_write_all_records") == 1 ? TBSTATE_ENABLED : 0);
  // A live log state of 2 shows the button pressed, 1 shows it enabled, and 0, also the answer
  // when there is no view, greys it.
  const int live = view_state(site, "log_live_log");
  set(ID_LIVE_LOG, live == 2 ? TBSTATE_ENABLED | TBSTATE_PRESSED : live == 1 ? TBSTATE_ENABLED : 0);
}

void main_frame::save_tree_expand(HTREEITEM item, const std::string& file) {
  const std::string key = node_key(item);
  // An item without a key has no place in the file, and the walk leaves out its children as well.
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
  // The walk expands but does not collapse, so an item already open stays open even if the file
  // says otherwise. The parent comes before its children.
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
  // The window's placement is taken into state_ before write stores it together with the flags set
  // above.
  state_.take_from_window(window);
  state_.write();
  WritePrivateProfileStringA(kState, "SlitterWidth",
                             std::to_string(splitter_.bar_position()).c_str(), file.c_str());
  WritePrivateProfileStringA(kState, "ActiveItem", node_key(open_item_).c_str(), file.c_str());
  // Expand states cover the first top item and what lies below it; restore_state starts from the
  // same item.
  if (HTREEITEM root = first_root()) save_tree_expand(root, file);
  favorites_save_state(*this);
  return true;
}

bool main_frame::restore_state(bool restore_active_item) {
  if (!window) return false;
  const std::string& file = get_settings_ini_path();
  // 200 is the bar position used when nothing has been saved yet.
  splitter_.set_bar_position(
      static_cast<int>(GetPrivateProfileIntA(kState, "SlitterWidth", 200, file.c_str())));
  if (HTREEITEM root = first_root()) restore_tree_expand(root, file);
  if (restore_active_item && tree_.window) {
    char key[1025] = {};
    GetPrivateProfileStringA(kState, "ActiveItem", "", key, 1024, file.c_str());
    // With no saved key, or one that matches no item any more, the first top item is selected
    // instead; an empty tree selects nothing.
    HTREEITEM item = key[0] ? find_item_by_key(key, first_root()) : nullptr;
    if (!item) item = first_root();
    if (item) {
      SendMessageA(tree_.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      SendMessageA(tree_.window, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    }
  }
  return true;
}
