// The frame's plug-ins: loading [Plugins], building the console tree, the lookups, harbelt_core and
// server_ui.
#include <cstring>
#include <functional>
#include <vector>

#include "app/viewer_paths.h"
#include "favorites/favorites_commands.h"
#include "frame/main_frame.h"
#include "frame/viewer_strings.h"
#include "interfaces/log_nodes.h"

namespace {

constexpr char kPlugins[] = "Plugins";
constexpr DWORD kSectionSize = 32000;

}  // namespace

// Starts from an empty list, so it also serves as a reload. Each "key=value" line of the section
// names a plug-in by its value, whatever the key; entries that fail to load are dropped.
void main_frame::load_plugins() {
  unload_plugins();
  const std::string& file = get_settings_ini_path();
  char contents[1024] = {};
  GetPrivateProfileStringA(kPlugins, "Contents", "hb_log.dll", contents, sizeof contents,
                           file.c_str());
  // Writing the value back puts the default into the file on a first run. This must come before
  // the section is read: "Contents" is then one of its lines, and "Contents=hb_log.dll" loads
  // "hb_log.dll" through the loop below.
  WritePrivateProfileStringA(kPlugins, "Contents", contents, file.c_str());
  std::vector<char> section(kSectionSize, '\0');
  GetPrivateProfileSectionA(kPlugins, section.data(), kSectionSize, file.c_str());
  std::vector<std::string> lines;
  // The section arrives as strings that each end in a zero byte, with an empty string after the
  // last one.
  for (const char* line = section.data(); *line; line += std::strlen(line) + 1)
    lines.emplace_back(line);
  for (const std::string& line : lines) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    auto entry = std::make_unique<plugin_cache>();
    if (entry->load(line.c_str() + equals + 1, this)) plugins_.push_back(std::move(entry));
  }
}

// The loop destroys the plug-ins one by one in load order before the list itself is emptied.
void main_frame::unload_plugins() {
  for (auto& plugin : plugins_) plugin.reset();
  plugins_.clear();
}

void main_frame::insert_plugin_roots() {
  for (auto& plugin : plugins_) {
    harbelt_plugin_tree* tree = plugin->get_tree();
    if (!tree) continue;
    plugin_node root = tree->get_root();
    if (!root) continue;
    // The plug-in's cache owns the entry, while the tree item keeps only a raw pointer to it. The
    // entry therefore has to be stored before insert_node and must outlive the item's use of it.
    node_cache* entry = plugin->add_node(std::make_unique<node_cache>(plugin.get(), root));
    HTREEITEM item = insert_node(entry, nullptr);
    insert_children(entry, item);
    entry->set_item(item);
  }
}

// Goes depth first: each child is inserted under parent, then its own children under the new item.
// The entries belong to the same plug-in as the entry passed in.
void main_frame::insert_children(node_cache* entry, HTREEITEM parent) {
  harbelt_plugin_tree* tree = entry->get_tree();
  if (!tree) return;
  for (plugin_node child = tree->get_first_child(entry->get_node()); child;
       child = tree->get_next_sibling(child, 0)) {
    node_cache* child_entry =
        entry->get_plugin()->add_node(std::make_unique<node_cache>(entry->get_plugin(), child));
    HTREEITEM item = insert_node(child_entry, parent);
    insert_children(child_entry, item);
    child_entry->set_item(item);
  }
}

// Asks the plug-in for text and icon and appends the item after its siblings; a null parent puts
// it at the top level. Returns null without a tree, a tree window or item information.
HTREEITEM main_frame::insert_node(node_cache* entry, HTREEITEM parent) {
  harbelt_plugin_tree* tree = entry ? entry->get_tree() : nullptr;
  if (!tree || !tree_.window) return nullptr;
  char name[1024] = {};
  plugin_item_info info;
  info.mask = item_info_mask::display_text | item_info_mask::icon;
  info.display_text = name;
  info.display_text_size = sizeof name;
  if (!tree->get_item_info(entry->get_node(), &info)) return nullptr;
  // Keeps the text terminated even if the plug-in filled the whole buffer.
  name[sizeof name - 1] = '\0';
  int image = default_icon_index_;
  // The frame takes over the icon and destroys it once the image list has its own copy, so a
  // plug-in must hand out a handle it does not go on using.
  if (info.icon) {
    if (node_icons_) image = add_icon(*node_icons_, info.icon);
    DestroyIcon(info.icon);
  }
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = name;
  insert.item.iImage = insert.item.iSelectedImage = image;
  // This pointer is what node_of_item reads back from an item.
  insert.item.lParam = reinterpret_cast<LPARAM>(entry);
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree_.window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

node_cache* main_frame::node_of_item(HTREEITEM item) const {
  if (!item || !tree_.window) return nullptr;
  TVITEMA info{};
  info.mask = TVIF_PARAM | TVIF_HANDLE;
  info.hItem = item;
  if (!SendMessageA(tree_.window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info))) return nullptr;
  return reinterpret_cast<node_cache*>(info.lParam);
}

// A linear search over the entries of all plug-ins. Only nodes that were given an entry are found,
// so a node that is just being added is not.
node_cache* main_frame::find_node_cache(plugin_node node) const {
  if (!node) return nullptr;
  for (const auto& plugin : plugins_)
    for (const auto& entry : plugin->nodes())
      if (entry->get_node() == node) return entry.get();
  return nullptr;
}

// A node value means something only to the tree it came from, so the owning plug-in is found first
// by walking each tree from its root. The trees are asked rather than the cached entries because a
// new node has no entry yet. Returns 0 if no tree holds the node.
plugin_node main_frame::find_parent_node(plugin_node node) const {
  for (const auto& plugin : plugins_) {
    harbelt_plugin_tree* tree = plugin->get_tree();
    if (!tree) continue;
    std::function<bool(plugin_node)> holds = [&](plugin_node at) {
      if (at == node) return true;
      for (plugin_node child = tree->get_first_child(at); child;
           child = tree->get_next_sibling(child, 0))
        if (holds(child)) return true;
      return false;
    };
    if (plugin_node root = tree->get_root(); root && holds(root)) return tree->get_parent(node);
  }
  return 0;
}

// TVM_SORTCHILDREN with FALSE sorts just one level, hence the recursion. An item's own children
// are sorted after the loop, so the walk from sibling to sibling is not disturbed by a changing
// order.
void sort_subtree(HWND tree, HTREEITEM item) {
  auto child = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
  if (!item || !child) return;
  for (; child; child = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                 reinterpret_cast<LPARAM>(child))))
    sort_subtree(tree, child);
  SendMessageA(tree, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(item));
}

// The frame acts on its own command set first, so its tree is up to date by the time the plug-ins
// are told. The type must match the code before data is cast to a record; without data the frame
// does nothing itself but still passes the notification on.
void main_frame::notify(const GUID& command_set, int code, const void* data, uint32_t type) {
  if (command_set == plugin_command_set && data) {
    if (type == node_record_type && code >= node_notify::add && code <= node_notify::select)
      handle_node_notification(
          code, reinterpret_cast<plugin_node>(static_cast<const node_record*>(data)->node));
    else if (type == description_record_type && code == node_notify::description)
      handle_status_notification(data);
  }
  // Every plug-in hears every notification, the sender included. A plug-in
  // may unload another while it is told, so the list is walked by index.
  for (size_t i = 0; i < plugins_.size(); ++i)
    if (harbelt_plugin* plugin = plugins_[i]->plugin())
      plugin->command(command_set, code, const_cast<void*>(data), static_cast<int>(type));
}

void main_frame::handle_node_notification(int code, plugin_node node) {
  if (code == node_notify::add) {
    // The parent must be in the console tree already, so a plug-in has to announce nodes from the
    // top down. Only the node itself is inserted, not any children it has.
    node_cache* parent = find_node_cache(find_parent_node(node));
    if (!parent || !parent->get_item()) return;
    plugin_cache* owner = parent->get_plugin();
    node_cache* entry = owner->add_node(std::make_unique<node_cache>(owner, node));
    entry->set_item(insert_node(entry, parent->get_item()));
    // New items are appended last, so the parent's subtree is sorted again to put this one in its
    // place.
    sort_subtree(tree_.window, parent->get_item());
    return;
  }
  node_cache* entry = find_node_cache(node);
  if (!entry) return;
  // Copied now because the remove branch gives up the entry before it is finished with the item.
  HTREEITEM item = entry->get_item();
  if (code == node_notify::remove) {
    // The view is closed before any entry or item goes, whichever node is being removed.
    close_view();
    view_window_ = nullptr;
    open_item_ = nullptr;
    // The comma joins both assignments under the if: a pending selection of this item is dropped
    // together with its time.
    if (pending_item_ == item) pending_item_ = nullptr, last_change_ = 0;
    // The node's path is gone with its item: the favorites linking to it go first.
    if (item) favorites_node_removed(*this, node_path(item).c_str());
    entry->get_plugin()->remove_node(entry);
    if (item) {
      // The item's descendants leave the tree with it: their entries and
      // history places go too, so that none names a deleted item.
      std::function<void(HTREEITEM)> drop = [&](HTREEITEM at) {
        for (auto child = reinterpret_cast<HTREEITEM>(SendMessageA(
                 tree_.window, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(at)));
             child;
             child = reinterpret_cast<HTREEITEM>(SendMessageA(
                 tree_.window, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
          // Deeper levels go first, while the items still exist and can be walked. The items
          // themselves are deleted in one step after drop returns, since TVM_DELETEITEM takes the
          // descendants along.
          drop(child);
          if (node_cache* below = node_of_item(child)) below->get_plugin()->remove_node(below);
          remove_history_item(child);
          if (pending_item_ == child) pending_item_ = nullptr, last_change_ = 0;
        }
      };
      drop(item);
      SendMessageA(tree_.window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
      remove_history_item(item);
    }
  } else if (code == node_notify::refresh_text) {
    harbelt_plugin_tree* tree = entry->get_tree();
    if (!tree || !item) return;
    char name[1024] = {};
    plugin_item_info info;
    info.mask = item_info_mask::display_text;
    info.display_text = name;
    info.display_text_size = sizeof name;
    if (!tree->get_item_info(node, &info)) return;
    name[sizeof name - 1] = '\0';
    TVITEMA set{};
    set.mask = TVIF_TEXT | TVIF_HANDLE;
    set.hItem = item;
    set.pszText = name;
    SendMessageA(tree_.window, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
    on_label_changed(item, name);
  } else if (code == node_notify::select && item) {
    // Selecting by TVGN_CARET makes the tree send its selection change notifications, just as a
    // click on the item does.
    SendMessageA(tree_.window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
}

// The texts lie one behind another, each with its own zero byte: "Ready", an empty string and
// "Node" fill the first three places. The loop ends by the number of places, so the record needs a
// string for each one, empty ones included. Null texts leave them all cleared.
void main_frame::handle_status_notification(const void* data) {
  const auto* record = static_cast<const description_record*>(data);
  for (auto& text : status_texts_) text.clear();
  if (status_icon_) DestroyIcon(status_icon_);
  // A copy is kept because the record's icon stays with the sender; the copy is destroyed when the
  // next description arrives.
  status_icon_ = record->icon ? CopyIcon(record->icon) : nullptr;
  const char* text = record->texts;
  for (size_t i = 0; text && i < status_texts_.size(); ++i) {
    status_texts_[i] = text;
    text += std::strlen(text) + 1;
  }
  update_status_bar();
}

// Answers one question, the frame's window handle, and only into a buffer of exactly 4 bytes;
// anything else returns 0.
int32_t main_frame::query(int id, const void*, uint32_t, void* out, uint32_t out_len) {
  if (id != frame_window_query || out_len != 4 || !out) return 0;
  // The window handle's 4 bytes, as the platform's handles fit them.
  auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  std::memcpy(out, &value, 4);
  return 1;
}

// Tries the id at first plus the number held, then scans for the lowest free one. With first,
// first + 1 and first + 2 held and first + 1 freed, the count of 2 points at first + 2, which is
// taken, so the scan returns first + 1. Returns -1 when the whole range is in use.
int main_frame::alloc_command_id(int value, int temporary) {
  // An id stays unique while it is held: after removals the count may point
  // at an id still in use, and the range has an end.
  auto taken = [this](int id) { return find_command(id) != nullptr; };
  int id = first_view_menu_id + static_cast<int>(command_ids_.size());
  if (id > last_view_menu_id || taken(id)) {
    id = -1;
    for (int candidate = first_view_menu_id; candidate <= last_view_menu_id && id < 0; ++candidate)
      if (!taken(candidate)) id = candidate;
    if (id < 0) return -1;
  }
  command_ids_.push_back(cmd_cache{value, id, temporary == 0});
  return id;
}

bool main_frame::free_command_id(int menu_id) {
  for (auto at = command_ids_.begin(); at != command_ids_.end(); ++at) {
    if (at->menu_id == menu_id) {
      command_ids_.erase(at);
      return true;
    }
  }
  return false;
}

int main_frame::find_command_value(int menu_id) {
  const cmd_cache* entry = find_command(menu_id);
  return entry ? entry->value : -1;
}

// The pointer leads into command_ids_, so it is good only until an id is next allocated or freed.
const cmd_cache* main_frame::find_command(int menu_id) const {
  for (const cmd_cache& entry : command_ids_)
    if (entry.menu_id == menu_id) return &entry;
  return nullptr;
}

// With temporary_only set, the ids allocated with a temporary argument of 0 survive.
void main_frame::free_command_ids(bool temporary_only) {
  if (!temporary_only) {
    command_ids_.clear();
    return;
  }
  std::erase_if(command_ids_, [](const cmd_cache& entry) { return !entry.lasting; });
}

// Translates a menu id into the value it was allocated for, but only while a view command site
// exists. Ids outside the view's range and ids nobody holds come back unchanged.
int main_frame::map_menu_id(int menu_id) const {
  if (menu_id >= first_view_menu_id && menu_id <= last_view_menu_id && view_command_site()) {
    if (const cmd_cache* entry = find_command(menu_id)) return entry->value;
  }
  return menu_id;
}
