// _IHarbeltPlugin: the plug-in skeleton the framework's plug-in classes are
// built on: the extended command table that maps host commands to plug-in
// steps, a node tree of one node, the forwarding of that node's view and the
// display information the host and the viewer ask for. attachguard's
// CFileProtect derives from it; its tests use plug-ins of their own.
#pragma once

#include <cstdint>

#include <afxwin.h>

#include "interfaces/cols_description.h"
#include "interfaces/host_services.h"
#include "interfaces/plugin_embedding.h"
#include "plugin_fw/module/harbelt_plugin_impl.h"

// The identifier a plug-in answers in get_local_interface with the object
// behind its node's view (a plugin_view_object).
inline constexpr GUID IID_plugin_window_provider = {0x6d1c0a92, 0x3b5e, 0x4f0a,
                                                    {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

// The object behind a node's view: its window and the operations the view
// part forwards to it.
class plugin_view_object {
 public:
  virtual void on_view(intptr_t argument) = 0;
  virtual BOOL create_window(plugin_window_create_info* info, HWND* out) = 0;
  virtual int exchange_value(int* value) = 0;
  virtual intptr_t forward(intptr_t first, intptr_t second) = 0;
  virtual intptr_t reserved4() { return 0; }
  virtual void set_flag(int on) = 0;

 protected:
  ~plugin_view_object() = default;
};

// The node's view part as the host sees it: harbelt_plugin_window's two
// slots, then five that forward to the view object. Each answers 0 (false,
// nothing) while no view object is held.
class harbelt_plugin_list : public harbelt_plugin_window {
 public:
  virtual int get_view_value(int value) = 0;
  virtual int query_view_value(int value) = 0;
  virtual void notify_view(intptr_t argument) = 0;
  virtual intptr_t forward_view(intptr_t first, intptr_t second) = 0;
  virtual void set_view_flag(int on) = 0;

 protected:
  ~harbelt_plugin_list() = default;
};

class _IHarbeltPlugin : public harbelt_plugin_impl, public harbelt_plugin_tree, public harbelt_plugin_list {
 public:
  // properties_caption: the string of the module's table that captions the
  // properties sheet (code 35).
  explicit _IHarbeltPlugin(UINT properties_caption);

  int command(const GUID& command_set, int code, void* data, int kind) override;
  void* query_interface(const GUID& id) override;
  bool init() override;
  void on_event(host_event_record* event) override;
  bool get_info(plugin_info_record* info) override;

  virtual void on_apply() {}
  virtual void apply_rules(bool flag) { (void)flag, on_apply(); }
  virtual void prepare_code5() {}
  virtual void* get_local_interface(GUID id) = 0;
  // The icon (owned by the plug-in) and, when a buffer and a size are
  // given, the title cut to the size.
  virtual void get_display(HICON* icon, char* title, int size) = 0;
  virtual uint8_t is_enabled() { return enabled; }
  virtual void set_enabled(uint8_t value) { enabled = value; }
  virtual void process_event(host_event_record*) {}
  virtual void clear_rules() = 0;
  virtual bool on_attach() = 0;
  virtual void stop_cleanup() = 0;
  virtual void stop_step() {}
  virtual void start_step() {}
  virtual void on_code22() = 0;
  // The archive form of the plug-in's settings; the archive's exceptions
  // are the class library's way of failing here.
  virtual void serialize(CArchive& archive) { (void)archive; }
  virtual const char* get_name() = 0;
  virtual HMENU get_menu() { return nullptr; }
  virtual void reserved31(int) {}
  virtual void on_menu_command(unsigned id, int, int, int) = 0;
  virtual void set_running(bool) {}
  virtual void refresh_statistics() = 0;
  virtual bool load_ini() { return true; }
  virtual bool store_ini() { return true; }
  // The columns of the plug-in's records in the host's event list.
  virtual void add_event_columns(IColsDescription* adder) { (void)adder; }

  // harbelt_plugin_tree: one node, 1.
  plugin_node get_root() override { return kNode; }
  plugin_node get_first_child(plugin_node) override { return 0; }
  plugin_node get_parent(plugin_node) override { return 0; }
  plugin_node get_next_sibling(plugin_node, intptr_t) override { return 0; }
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  harbelt_plugin_window* get_window(plugin_node node) override;

  // The view part.
  void destroy_window() override { view = nullptr; }
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;
  int get_view_value(int value) override;
  int query_view_value(int value) override;
  void notify_view(intptr_t argument) override;
  intptr_t forward_view(intptr_t first, intptr_t second) override;
  void set_view_flag(int on) override;

  const char* get_ini_path() const { return ini_path; }
  engine_service* get_engine_service() const { return service; }

  static constexpr plugin_node kNode = 1;

 protected:
  ~_IHarbeltPlugin() override = default;

  // The module's class-library state, current while the plug-in was made.
  AFX_MODULE_STATE* module_state;
  plugin_view_object* view = nullptr;
  HINSTANCE instance;
  uint8_t enabled = 1;
  engine_service* service = nullptr;
  char ini_path[MAX_PATH] = {};

 private:
  int first_step(int code, void* data, int kind, bool& done);
  int settings_file(int code, void* data);
  void show_properties(HWND parent);
  void fill_item_info(plugin_item_info& info);

  UINT properties_caption;
};

// Brings every item of the menu up to date through the target's update
// handlers; submenus too. Items no handler answers stay as they are.
void update_menu_items(HMENU menu, CCmdTarget* target);
