// hb_log's plug-in object: construction, the plug-in commands, its information and the tree walk.
#include "plugin/snapin_data.h"

#include <cstring>
#include <new>

#include "base/com_module.h"
#include "interfaces/harbelt_ids.h"

namespace {

snapin_data* g_current = nullptr;

constexpr char kShortName[] = "LogViewer";
constexpr char kTitle[] = "Log Viewer";
constexpr uint32_t kVersion = 25;

void copy_cut(char* buffer, uint32_t size, const char* text) {
  if (!buffer || size == 0) return;
  size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

}  // namespace

snapin_data::snapin_data() {
  com_module::lock(false);
  g_current = this;
}

snapin_data::~snapin_data() {
  close();
  if (g_current == this) g_current = nullptr;
  com_module::unlock(false);
}

snapin_data* snapin_data::current() {
  return g_current;
}

bool snapin_data::get_info(plugin_info_record* record) {
  if (!record) return false;
  if (record->mask & plugin_info_mask::short_name) copy_cut(record->short_name, record->short_name_length, kShortName);
  if (record->mask & plugin_info_mask::title) copy_cut(record->title, record->title_length, kTitle);
  if (record->mask & plugin_info_mask::id) record->id = hb_log_plugin_id;
  if (record->mask & plugin_info_mask::value) record->value = kVersion;
  return true;
}

int snapin_data::command(const GUID& command_set, int code, void* data, int) {
  if (command_set != plugin_command_set) return 0;
  switch (code) {
    case plugin_command::attach:
      host_ = static_cast<harbelt_core*>(data);
      return open() ? 1 : 0;
    case plugin_command::detach:
      close();
      return 1;
    case plugin_command::get_plugin_id:
      if (!data) return 0;
      std::memcpy(data, &hb_log_plugin_id, sizeof(GUID));
      return 1;
    case plugin_command::get_plugin_info:
      return get_info(static_cast<plugin_info_record*>(data)) ? 1 : 0;
    default:
      return 0;
  }
}

void* snapin_data::query_interface(const GUID& id) {
  if (id == IID_harbelt_plugin_tree) return static_cast<harbelt_plugin_tree*>(this);
  return nullptr;
}

plugin_node snapin_data::get_root() {
  return root_ ? root_->handle() : 0;
}

plugin_node snapin_data::get_first_child(plugin_node node) {
  node_item* n = node_item::from_handle(node);
  return n && !n->children.empty() ? n->children.front()->handle() : 0;
}

plugin_node snapin_data::get_parent(plugin_node node) {
  node_item* n = node_item::from_handle(node);
  return n && n->parent ? n->parent->handle() : 0;
}

plugin_node snapin_data::get_next_sibling(plugin_node node, intptr_t) {
  node_item* n = node_item::from_handle(node);
  if (!n || !n->parent) return 0;
  auto& siblings = n->parent->children;
  for (size_t i = 0; i + 1 < siblings.size(); ++i)
    if (siblings[i] == n) return siblings[i + 1]->handle();
  return 0;
}

BOOL snapin_data::get_item_info(plugin_node node, plugin_item_info* info) {
  node_item* n = node_item::from_handle(node);
  return n && n->get_item_info(info) ? TRUE : FALSE;
}

harbelt_plugin_window* snapin_data::get_window(plugin_node node) {
  return node_item::from_handle(node);
}

com_unknown* create_snapin_data() {
  return new (std::nothrow) snapin_data;
}
