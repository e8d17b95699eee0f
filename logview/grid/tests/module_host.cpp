// The grid tests' host of hb_log.dll: load, attach, the view of a node.
#include "module_host.h"

#include <cstring>

#include "interfaces/harbelt_ids.h"
#include "interfaces/log_nodes.h"

namespace gridtest {

// Loads the plug-in module, attaches to it as its host, finds a node by its section name and puts
// that node's view into a frame window. load must succeed before open_view can find anything.
// Teardown runs backwards: the view goes before its frame, and the plug-in is detached before it
// is released. The library is freed last, since the code behind those calls lives in it.
module_host::~module_host() {
  if (view_) view_->destroy_window();
  if (frame_) DestroyWindow(frame_);
  if (plugin_) {
    plugin_->command(plugin_command_set, plugin_command::detach, nullptr, 0);
    plugin_->release();
  }
  if (module_) FreeLibrary(module_);
}

bool module_host::load(const std::string& folder) {
  module_ = LoadLibraryA((folder + "hb_log.dll").c_str());
  if (!module_) return false;
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "HarbeltGetPlugin")));
  plugin_ = entry ? entry() : nullptr;
  if (!plugin_) return false;
  tree_ = static_cast<harbelt_plugin_tree*>(plugin_->query_interface(IID_harbelt_plugin_tree));
  // The plug-in is handed this object as its host, so the host must stay alive until the detach in
  // the destructor.
  return tree_ && plugin_->command(plugin_command_set, plugin_command::attach, this, 0) == 1;
}

// Searches depth first, a node's children before its next sibling, and ignores case. A null node
// ends the loop at once, so a leaf's missing child simply yields 0.
plugin_node module_host::find_node(plugin_node node, const char* section) {
  for (; node; node = tree_->get_next_sibling(node, 0)) {
    char key[1024] = {};
    plugin_item_info info;
    info.mask = item_info_mask::key_name;
    info.key_name = key;
    info.key_name_size = sizeof key;
    if (tree_->get_item_info(node, &info) && lstrcmpiA(key, section) == 0) return node;
    if (plugin_node found = find_node(tree_->get_first_child(node), section)) return found;
  }
  return 0;
}

HWND module_host::open_view(const char* section, int width, int height) {
  const plugin_node node = tree_ ? find_node(tree_->get_root(), section) : 0;
  view_ = node ? tree_->get_window(node) : nullptr;
  if (!view_) return nullptr;
  frame_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 40, height + 60,
                           nullptr, nullptr, nullptr, nullptr);
  plugin_window_create_info info;
  info.parent = frame_;
  info.position = {0, 0, width, height};
  HWND view = nullptr;
  return view_->create_window(&info, &view) ? view : nullptr;
}

void module_host::notify(const GUID& command_set, int code, const void* data, uint32_t type) {
  if (command_set != plugin_command_set || code != node_notify::description || type != description_record_type ||
      !data)
    return;
  // The grid's three texts one after the other, each NUL-terminated; the
  // hint is often empty.
  description_.clear();
  const char* text = static_cast<const description_record*>(data)->texts;
  // Steps over each text and its NUL: an empty hint takes one byte and still adds an entry, so
  // status and position keep indexes 1 and 2.
  for (int i = 0; i < 3 && text; ++i, text += std::strlen(text) + 1) description_.push_back(text);
}

}  // namespace gridtest
