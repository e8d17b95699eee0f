// harbelt_std_plugin_impl: the standard base of the plug-ins the host runs
// with a single node (contentguard, bannerguard, hb_hdlr): the framework's
// default plug-in object with a command entry that turns the host's codes
// into virtual steps, the host services every such plug-in needs (borrowed,
// never referenced) and the path of its .ini file. Beside it
// harbelt_plugin_tree_single, the one-node tree these plug-ins hand to a
// viewer.
#pragma once

#include <windows.h>

#include "interfaces/harbelt_data.h"
#include "interfaces/host_services.h"
#include "interfaces/plugin_embedding.h"
#include "plugin_fw/module/harbelt_plugin_impl.h"

// The resource instance of the module that holds the plug-in.
HINSTANCE std_module_instance();

// The text cut to size bytes with its terminator; nothing for a null buffer.
void copy_cut(char* out, uint32_t size, const char* text);

// How a one-node plug-in names itself to the host and a viewer.
struct std_node_names {
  const char* short_name;  // also the node's key name
  const char* title;       // also the node's text
  const char* help_topic;  // appended to the help path
};

// Codes of the plug-in command set that only this base turns into steps.
namespace std_plugin_command {
constexpr int code4 = 4;    // data: an int
constexpr int code22 = 22;
}  // namespace std_plugin_command

class harbelt_std_plugin_impl : public harbelt_plugin_impl {
 public:
  harbelt_std_plugin_impl() = default;

  // Codes 4, 16-19, 22, 32, 33, 35 here; the rest through the default
  // object's table.
  int command(const GUID& command_set, int code, void* data, int kind) override;
  bool on_detach() override;
  bool on_start() override;
  bool on_stop() override;

  virtual int apply_rules() { return 0; }
  virtual int clear_rules() { return 0; }
  // value: the parent window of the plug-in's properties sheet.
  virtual int open_properties(int value) {
    (void)value;
    return 0;
  }
  virtual int refresh_stats() { return 0; }
  virtual int on_code22() { return 0; }
  virtual int load_ini() { return 0; }
  virtual int store_ini() { return 0; }
  virtual int on_menu_command(int command_id) {
    (void)command_id;
    return 0;
  }
  virtual void on_code4(int value) { (void)value; }

  // Asks the host (query 5) whether the user may change settings now; true
  // when the host leaves the answer as it was preset, and without a host.
  bool can_change_settings();

  engine_service* get_engine_service() const { return service; }
  // The information every one-node plug-in gives alike (short name, title,
  // id, flags 1), then the default object's.
  bool fill_info(plugin_info_record* info, const std_node_names& names, const GUID& id);
  harbelt_data2* get_data_engine() const { return data_engine; }
  // Empty until code 16 or 17 built it.
  const char* get_ini_path() const { return ini_path; }

 protected:
  ~harbelt_std_plugin_impl() override = default;

 private:
  // The ini path of codes 16 and 17; false when none fits.
  bool build_ini_path(const char* given);

  engine_service* service = nullptr;
  harbelt_data2* data_engine = nullptr;
  char ini_path[MAX_PATH] = {};
};

// A tree of exactly one node (1), whose view is the object's own window
// part; the plug-in supplies the node's information and creates its view.
class harbelt_plugin_tree_single : public harbelt_plugin_tree, public harbelt_plugin_window {
 public:
  static constexpr plugin_node kNode = 1;

  plugin_node get_root() override { return kNode; }
  plugin_node get_first_child(plugin_node) override { return 0; }
  plugin_node get_parent(plugin_node) override { return 0; }
  plugin_node get_next_sibling(plugin_node, intptr_t) override { return 0; }
  harbelt_plugin_window* get_window(plugin_node node) override {
    return node == kNode ? static_cast<harbelt_plugin_window*>(this) : nullptr;
  }
  void destroy_window() override {}

 protected:
  ~harbelt_plugin_tree_single() = default;

  // The one node's item information: its texts, icons of 16 and 32 pixels,
  // a view, its menu and its help topic; FALSE for another node.
  BOOL fill_item_info(plugin_node node, plugin_item_info* info, const std_node_names& names);
  virtual HICON node_icon(int size) {
    (void)size;
    return nullptr;
  }
  virtual HMENU node_menu() { return nullptr; }
};
