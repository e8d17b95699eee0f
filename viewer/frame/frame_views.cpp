// The frame's node views: selection and the delayed open, view creation and menus, history, paths
// and keys.
#include <cstring>
#include <vector>

#include "favorites/favorites_commands.h"
#include "frame/main_frame.h"
#include "interfaces/view_parts.h"

namespace {

// Opens one node's view at a time for the console tree's selection and ties the frame's menu and
// history to it. A selection is noted in pending_item_ and last_change_; open_view, called
// directly or later by the frame's timer, then closes the old view, creates the new one, merges
// its menu and records the item. Commands reach the view through interfaces asked from its window
// by message. The finders walk the tree by node key or path.
HTREEITEM next_item(HWND tree, UINT relation, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The view's window answers the message by writing a pointer to answer, which starts as null so
// that a view ignoring the message counts as having no such interface. The cast adjusts nothing,
// so T must be the type the view stores for id.
template <class T>
T* ask_view(HWND view, const IID& id) {
  if (!view || !IsWindow(view)) return nullptr;
  void* answer = nullptr;
  SendMessageA(view, view_query_message, reinterpret_cast<WPARAM>(&id),
               reinterpret_cast<LPARAM>(&answer));
  return static_cast<T*>(answer);
}

}  // namespace

HTREEITEM main_frame::first_root() const {
  return tree_.window ? next_item(tree_.window, TVGN_ROOT, nullptr) : nullptr;
}

command_site* main_frame::view_command_site() const {
  return ask_view<command_site>(view_window_, IID_command_site);
}
plugin_ui2* main_frame::view_ui() const {
  return ask_view<plugin_ui2>(view_window_, IID_plugin_ui);
}
msg_listener* main_frame::view_listener() const {
  return ask_view<msg_listener>(view_window_, IID_msg_listener);
}

// Opens at once when the item differs from the pending one or a delayed open is still running;
// choosing the pending item again after that does nothing.
bool main_frame::select_node(HWND tree, HTREEITEM item) {
  // The favorites tree links to console items; its model arrives later.
  if (tree != tree_.window) item = nullptr;
  if (item != pending_item_ || last_change_) {
    pending_item_ = item;
    open_view();
  }
  return true;
}

void main_frame::open_view() {
  // Zero cancels the delayed open, so on_timer does not open the item a second time.
  last_change_ = 0;
  close_view();
  free_command_ids(false);
  view_window_ = create_node_view(pending_item_);
  open_item_ = pending_item_;
  if (view_window_) {
    if (merged_menu_) DestroyMenu(merged_menu_);
    merged_menu_ = nullptr;
    if (plugin_ui2* ui = view_ui()) {
      HMENU menu = load_tagged_menu();
      // The frame owns the loaded menu: merged_menu_ keeps it when the view attaches, otherwise it
      // is destroyed and the base menu stays on the bar.
      if (menu && ui->attach(this)) {
        ui->merge_menu(menu, 1);
        merged_menu_ = menu;
        set_frame_menu(merged_menu_);
      } else if (menu) {
        DestroyMenu(menu);
      }
    }
  }
  // A set navigating_item_ keeps this opening out of the history; it is cleared below, so it
  // counts for one opening only.
  if (!navigating_item_) add_history_entry(open_item_);
  navigating_item_ = nullptr;
}

// The entry goes right after the current one and later entries stay: with A, B, C and A current,
// adding D gives A, D, B, C with D current.
void main_frame::add_history_entry(HTREEITEM item) {
  auto at = current_entry_ == history_.end() ? history_.end() : std::next(current_entry_);
  current_entry_ = history_.insert(at, item);
}

void main_frame::remove_history_item(HTREEITEM item) {
  for (auto at = history_.begin(); at != history_.end();) {
    if (*at != item) {
      ++at;
      continue;
    }
    // The current entry must move before erase invalidates its iterator. It steps back one, or
    // becomes end() at the front: removing B from A, B, C with B current leaves A current.
    if (at == current_entry_)
      current_entry_ = at == history_.begin() ? history_.end() : std::prev(at);
    at = history_.erase(at);
  }
}

bool main_frame::close_view() {
  if (!view_object_) return false;
  view_object_->destroy_window();
  view_object_ = nullptr;
  if (view_window_ && IsWindow(view_window_)) DestroyWindow(view_window_);
  view_window_ = nullptr;
  if (merged_menu_) {
    // The base menu goes on the bar first, because destroying a menu still set on the window would
    // leave the bar with a dead handle.
    set_frame_menu(base_menu_);
    DestroyMenu(merged_menu_);
    merged_menu_ = nullptr;
  }
  menu_deferred_ = false;
  return true;
}

// Returns null for an item without a node, a node without a view or a failed creation. The label
// fetched with the state becomes the description text only once the view's window exists.
HWND main_frame::create_node_view(HTREEITEM item) {
  node_cache* entry = node_of_item(item);
  harbelt_plugin_tree* tree = entry ? entry->get_tree() : nullptr;
  if (!tree) return nullptr;
  char name[1024] = {};
  plugin_item_info info;
  info.mask = item_info_mask::display_text | item_info_mask::state;
  info.display_text = name;
  info.display_text_size = sizeof name;
  if (!tree->get_item_info(entry->get_node(), &info) || !(info.state & item_state_has_view))
    return nullptr;
  name[sizeof name - 1] = '\0';
  close_view();
  view_object_ = tree->get_window(entry->get_node());
  if (!view_object_) return nullptr;
  plugin_window_create_info create;
  create.parent = data_view_.window;
  create.host_node_id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
  GetClientRect(data_view_.window, &create.position);
  HWND view = nullptr;
  if (!view_object_->create_window(&create, &view)) return nullptr;
  if (name[0] && description_.window) SetWindowTextA(description_.window, name);
  return view;
}

bool main_frame::on_label_changed(HTREEITEM item, const char* label) {
  if (!item || !label) return false;
  if (HTREEITEM parent = next_item(tree_.window, TVGN_PARENT, item))
    sort_subtree(tree_.window, parent);
  if (description_.window) SetWindowTextA(description_.window, label);
  return true;
}

std::string main_frame::node_label(HTREEITEM item) const {
  char text[1024] = {};
  TVITEMA info{};
  info.mask = TVIF_TEXT | TVIF_HANDLE;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = sizeof text;
  if (!item || !SendMessageA(tree_.window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info)))
    return {};
  return text;
}

std::string main_frame::node_key(HTREEITEM item) const {
  node_cache* entry = node_of_item(item);
  return entry ? entry->get_key() : std::string();
}

// Recursion puts the parents first: key b under root a gives \a\b. A null item gives the empty
// string that ends the recursion.
std::string main_frame::node_path(HTREEITEM item) const {
  if (!item) return {};
  return node_path(next_item(tree_.window, TVGN_PARENT, item)) + "\\" + node_key(item);
}

// Searches depth first, the item before its children; siblings of the starting item are not
// visited.
HTREEITEM main_frame::find_item_by_path(const std::string& path, HTREEITEM item) const {
  if (!item) return nullptr;
  if (node_path(item) == path) return item;
  for (HTREEITEM child = next_item(tree_.window, TVGN_CHILD, item); child;
       child = next_item(tree_.window, TVGN_NEXT, child))
    if (HTREEITEM found = find_item_by_path(path, child)) return found;
  return nullptr;
}

HTREEITEM main_frame::find_item_by_key(const std::string& key, HTREEITEM item) const {
  if (!item) return nullptr;
  if (node_key(item) == key) return item;
  for (HTREEITEM child = next_item(tree_.window, TVGN_CHILD, item); child;
       child = next_item(tree_.window, TVGN_NEXT, child))
    if (HTREEITEM found = find_item_by_key(key, child)) return found;
  return nullptr;
}

LRESULT main_frame::on_tree_notify(NMHDR* header, bool* handled) {
  *handled = false;
  if (!header) return 0;
  if (header->idFrom == static_cast<UINT_PTR>(frame_ids::console_tree)) {
    if (header->code == static_cast<UINT>(TVN_KEYDOWN)) {
      if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_DELETE) {
        // Opens the selected item's view now if its delay is still running, so the delete command
        // goes to that view and not to the one shown before.
        select_node(tree_.window, pending_item_);
        if (command_site* site = view_command_site()) {
          int id = site->find_id("log_filter_delete");
          if (id != -1) site->execute(id);
        }
      }
      return 1;
    }
    if (header->code == static_cast<UINT>(TVN_SELCHANGEDA) ||
        header->code == static_cast<UINT>(TVN_SELCHANGEDW)) {
      pending_item_ = reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem;
      last_change_ = GetTickCount();
      // A tick count of 0 means nothing is pending.
      if (!last_change_) last_change_ = 1;
      // With open_at_once_ set the opening waits for on_timer; otherwise it happens here.
      if (!open_at_once_) open_view();
      *handled = true;
      return 0;
    }
  }
  if (header->idFrom == static_cast<UINT_PTR>(frame_ids::favorites_tree) &&
      (header->code == static_cast<UINT>(TVN_SELCHANGEDA) ||
       header->code == static_cast<UINT>(TVN_SELCHANGEDW))) {
    favorites_open_selection(*this, reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem);
    return 0;
  }
  if (header->code == static_cast<UINT>(NM_RCLICK) &&
      (header->idFrom == static_cast<UINT_PTR>(frame_ids::console_tree) ||
       header->idFrom == static_cast<UINT_PTR>(frame_ids::favorites_tree))) {
    POINT at{};
    GetCursorPos(&at);
    show_tree_context_menu(header->hwndFrom, at.x, at.y);
    *handled = true;
  }
  return 0;
}

bool main_frame::apply_command_line(const std::string& text) {
  const std::string key = parse_entry(text);
  if (key.empty()) return false;
  HTREEITEM item = find_item_by_key(key, first_root());
  if (!item) item = first_root();
  SendMessageA(tree_.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageA(tree_.window, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  // Opens without the delay, since the command lookup below needs the new view; open_view also
  // clears any delay the selection started.
  pending_item_ = item;
  open_view();
  if (text.find("/newfilter") != std::string::npos) {
    if (command_site* site = view_command_site()) {
      int id = site->find_id("log_delay_filter_add");
      if (id != -1) site->execute(id);
    }
  }
  return true;
}

// index counts from 0, so 2 takes two steps from the first child to the third. An index past the
// last child selects nothing and still returns 0; 1 means no item is open.
int main_frame::select_child(int index) {
  if (!open_item_) return 1;
  HTREEITEM child = next_item(tree_.window, TVGN_CHILD, open_item_);
  for (int i = 0; child && i < index; ++i) child = next_item(tree_.window, TVGN_NEXT, child);
  if (child)
    SendMessageA(tree_.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
  return 0;
}

HRESULT main_frame::set_status_texts(const WCHAR* text) {
  if (!text) return E_INVALIDARG;
  char ansi[1024] = {};
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
  // Text that does not fit into 1024 bytes with its terminator fails here, before the old texts
  // are cleared.
  if (n <= 0) return E_INVALIDARG;
  status_texts_[1].clear();
  status_texts_[2].clear();
  char* saveptr = nullptr;
  // "Ready|12,34" gives Ready for part 1 and 12 for part 2; what follows the comma is dropped.
  // Part 0 is not touched.
  if (char* first = strtok_r(ansi, "|", &saveptr)) {
    status_texts_[1] = first;
    if (char* second = strtok_r(nullptr, ",", &saveptr)) status_texts_[2] = second;
  }
  update_status_bar();
  return S_OK;
}

void main_frame::update_status_bar() {
  if (!status_bar_) return;
  for (int i = 0; i < 3; ++i) {
    const char* text = status_texts_[static_cast<size_t>(i)].c_str();
    SendMessageA(status_bar_, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(text));
    SendMessageA(status_bar_, SB_SETTIPTEXTA, i, reinterpret_cast<LPARAM>(text));
  }
  SendMessageA(status_bar_, SB_SETICON, 1, reinterpret_cast<LPARAM>(status_icon_));
  InvalidateRect(status_bar_, nullptr, TRUE);
}
