// Loading, attaching and unloading one plug-in module, and its node entries.
#include "plugins/plugin_cache.h"

#include <algorithm>
#include <cstring>

// Turns a configuration value into a running plug-in and takes it down again. load splits the
// value into module and entry name, loads the module, calls the entry and attaches what it makes.
// unload undoes this and also runs at the start of load, so one object holds at most one plug-in.
// A node reaches the plug-in's tree through its owner, and gets null when no plug-in is loaded.
std::string trim_spaces(const char* text) {
  if (!text) return {};
  std::string s(text);
  size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  size_t end = s.find_last_not_of(' ');
  return s.substr(start, end - start + 1);
}

bool parse_plugin_spec(const char* value, plugin_spec& out) {
  if (!value || std::strlen(value) >= plugin_cache::max_spec) return false;
  std::string text(value);
  out.entry = plugin_cache::default_entry;
  // Only the first comma splits: "a.dll , Make" gives module "a.dll" and entry "Make". Without a
  // comma the default entry stays.
  if (size_t comma = text.find(','); comma != std::string::npos) {
    out.entry = trim_spaces(text.c_str() + comma + 1);
    text.resize(comma);
  }
  out.module = trim_spaces(text.c_str());
  return true;
}

harbelt_plugin_tree* node_cache::get_tree() const {
  return owner_ ? owner_->get_tree() : nullptr;
}

std::string node_cache::get_key() const {
  harbelt_plugin_tree* tree = get_tree();
  if (!tree) return {};
  char key[1024] = {};
  plugin_item_info info;
  info.mask = item_info_mask::key_name;
  info.key_name = key;
  info.key_name_size = sizeof key;
  if (!tree->get_item_info(node_, &info)) return {};
  // Ends the text even if the plug-in filled all 1024 bytes.
  key[sizeof key - 1] = '\0';
  return key;
}

bool plugin_cache::load(const char* spec, harbelt_core* core) {
  unload();
  plugin_spec parts;
  if (!parse_plugin_spec(spec, parts)) return false;
  module_ = LoadLibraryA(parts.module.c_str());
  if (!module_) return false;
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void*>(GetProcAddress(module_, parts.entry.c_str())));
  if (!entry) {
    unload();
    return false;
  }
  plugin_ = entry();
  // An entry that makes no plug-in is a failed load: nothing can be attached.
  if (!plugin_) {
    unload();
    return false;
  }
  plugin_->command(plugin_command_set, plugin_command::attach, core, 0);
  return true;
}

void plugin_cache::unload() {
  // The plug-in's code lives in the module, so detach and release must come before FreeLibrary.
  if (plugin_) {
    plugin_->command(plugin_command_set, plugin_command::detach, nullptr, 0);
    plugin_->release();
    plugin_ = nullptr;
  }
  if (module_) {
    FreeLibrary(module_);
    module_ = nullptr;
  }
  nodes_.clear();
}

harbelt_plugin_tree* plugin_cache::get_tree() const {
  return plugin_
             ? static_cast<harbelt_plugin_tree*>(plugin_->query_interface(IID_harbelt_plugin_tree))
             : nullptr;
}

node_cache* plugin_cache::add_node(std::unique_ptr<node_cache> node) {
  // The list owns the node; the returned pointer stays valid while the list grows, until
  // remove_node or unload.
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

bool plugin_cache::remove_node(node_cache* node) {
  auto at =
      std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
  if (at == nodes_.end()) return false;
  nodes_.erase(at);
  return true;
}
