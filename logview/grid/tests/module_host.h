// A host of hb_log.dll for the grid's end-to-end tests: the module loaded
// through LoadLibrary and its plug-in entry, attached with a host that
// answers no engine (so hb_log binds the hb_data.dll beside it), and the
// view of one node of its tree made through the node's window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/plugin_embedding.h"

namespace gridtest {

class module_host : public harbelt_core {
 public:
  module_host() = default;
  module_host(const module_host&) = delete;
  module_host& operator=(const module_host&) = delete;
  ~module_host() override;

  // Loads folder's hb_log.dll and attaches to it; false on any failure.
  bool load(const std::string& folder);
  // The view of the node whose section is section, placed in a top-level
  // window of the host's; null when there is no such node or no view.
  HWND open_view(const char* section, int width, int height);
  // The texts of the node's last description: hint, status, position.
  std::vector<std::string> description() const { return description_; }

  void notify(const GUID& command_set, int code, const void* data, uint32_t type) override;
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }

 private:
  plugin_node find_node(plugin_node node, const char* section);

  HMODULE module_ = nullptr;
  harbelt_plugin* plugin_ = nullptr;
  harbelt_plugin_tree* tree_ = nullptr;
  harbelt_plugin_window* view_ = nullptr;
  HWND frame_ = nullptr;
  std::vector<std::string> description_;
};

}  // namespace gridtest
