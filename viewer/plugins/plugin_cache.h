// The viewer's loaded plug-in modules (plugin_cache) and the console tree
// nodes each contributes (node_cache); used by the main frame.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/plugin_embedding.h"

class plugin_cache;

// One console tree node of a plug-in: the plug-in's opaque node handle and
// the tree item that shows it.
class node_cache {
 public:
  node_cache(plugin_cache* owner, plugin_node node) : owner_(owner), node_(node) {}
  virtual ~node_cache() = default;

  plugin_cache* get_plugin() const { return owner_; }
  plugin_node get_node() const { return node_; }
  HTREEITEM get_item() const { return item_; }
  void set_item(HTREEITEM item) { item_ = item; }
  harbelt_plugin_tree* get_tree() const;
  // The node's key text; empty without a tree or when the plug-in refuses.
  std::string get_key() const;

 private:
  plugin_cache* owner_;
  plugin_node node_;
  HTREEITEM item_ = nullptr;
};

// A [Plugins] value taken apart: the module and the entry's export name.
struct plugin_spec {
  std::string module;
  std::string entry;
};

// Spaces (0x20 only) cut from both ends.
std::string trim_spaces(const char* text);
// False for a null value or one of 1024 characters or more.
bool parse_plugin_spec(const char* value, plugin_spec& out);

// One loaded plug-in module.
class plugin_cache {
 public:
  static constexpr size_t max_spec = 1024;
  static constexpr char default_entry[] = "HarbeltGetPlugin";

  plugin_cache() = default;
  plugin_cache(const plugin_cache&) = delete;
  plugin_cache& operator=(const plugin_cache&) = delete;
  virtual ~plugin_cache() { unload(); }

  // Loads the module of a [Plugins] value, gets its plug-in and attaches it.
  bool load(const char* spec, harbelt_core* core);
  // Detach, release, free the module, drop the node entries.
  void unload();

  harbelt_plugin* plugin() const { return plugin_; }
  HMODULE module() const { return module_; }
  harbelt_plugin_tree* get_tree() const;
  node_cache* add_node(std::unique_ptr<node_cache> node);
  bool remove_node(node_cache* node);
  const std::vector<std::unique_ptr<node_cache>>& nodes() const { return nodes_; }

 private:
  harbelt_plugin* plugin_ = nullptr;
  HMODULE module_ = nullptr;
  std::vector<std::unique_ptr<node_cache>> nodes_;
};
