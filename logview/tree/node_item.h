// One node of hb_log's tree of log views: a section of "hb_log.ini" with
// its texts, icons and children, the view window a host asks it for, and
// the requests its view makes of it (INodeItem), which it passes on to the
// host as notifications or, inside the management console, to the console
// component that shows it.
#pragma once

#include <windows.h>

#include <mmc.h>

#include <string>
#include <vector>

#include "base/com_unknown.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/log_nodes.h"
#include "interfaces/plugin_embedding.h"

class ax_ctrl;
class icon_grabber;

// Where a node reads its keys: "hb_log.ini" itself, or a copy of its lines
// in memory while the whole tree is built.
class node_key_source {
 public:
  virtual ~node_key_source() = default;
  // The value as the profile functions give it; false when the key is
  // missing. as_stored, when given, tells whether the file holds that very
  // text (no quotes taken off).
  virtual bool value(const char* section, const char* key, std::string& out, bool* as_stored = nullptr) const = 0;
};

class node_item : public harbelt_plugin_window, public com_unknown, public INodeItem {
 public:
  explicit node_item(node_item* parent);
  ~node_item() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  // The node handle of the tree walk, and back.
  plugin_node handle() { return reinterpret_cast<plugin_node>(static_cast<harbelt_plugin_window*>(this)); }
  static node_item* from_handle(plugin_node node) {
    return static_cast<node_item*>(reinterpret_cast<harbelt_plugin_window*>(node));
  }

  // harbelt_plugin_window
  void destroy_window() override { destroy_view(); }
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  // INodeItem
  int STDMETHODCALLTYPE add_child(BSTR section) override;
  int STDMETHODCALLTYPE rename(BSTR display_text) override;
  int STDMETHODCALLTYPE remove() override;
  int STDMETHODCALLTYPE select_child(int index) override;
  int STDMETHODCALLTYPE set_description(BSTR texts, HICON icon) override;
  int STDMETHODCALLTYPE get_parent_section(BSTR* result) override;

  // Reads the node's keys from its section (from keys when given), writing
  // "DisplayName", "Icon" and "OpenIcon" back where the section lacks them;
  // icons come from the list when one is given.
  void load_from_ini(const icon_grabber* icons, const node_key_source* keys = nullptr);
  // Copies what the mask asks for; false without a node.
  bool get_item_info(plugin_item_info* info) const;
  void destroy_view();
  // Section names that do not fit the node's field are refused.
  bool set_section_name(const char* name);
  void attach(harbelt_core* host, harbelt_plugin* owner) {
    host_ = host;
    owner_ = owner;
  }

  // The console's notifications of the node (expand, control created,
  // shown or hidden); S_FALSE.
  HRESULT on_scope_notify(IConsoleNameSpace* name_space, IConsole* console, MMC_NOTIFY_TYPE event, LPARAM arg,
                          LPARAM param);
  // The console component that shows the node, with a reference; null
  // forgets it.
  void set_component(IUnknown* component);
  // The display text as the console takes it: one wide copy the node
  // keeps, made anew when the text has changed.
  const OLECHAR* wide_display_text();

  char display_text[256] = {};
  char section_name[128] = {};
  GUID identity{};
  std::vector<node_item*> children;  // each holds one reference
  BYTE expanded = 0;
  int image_index = -1;
  int open_image_index = -1;
  node_item* parent = nullptr;
  // The console's scope item (an HSCOPEITEM) or the viewer's number.
  LONG_PTR host_node_id = 0;
  ISnapinAXCtrl* view_interface = nullptr;
  HICON icon = nullptr;
  HICON second_icon = nullptr;
  ax_ctrl* view = nullptr;

 private:
  void notify(int code, node_item* node);
  // The console component's ISnapinComponent, with a reference; null
  // outside the console.
  ISnapinComponent* console_component();
  HRESULT insert_children(IConsoleNameSpace* name_space, LPARAM parent_id);
  // The control's failure to answer other than E_NOINTERFACE, else S_FALSE.
  HRESULT take_view_control(IUnknown* control);

  harbelt_core* host_ = nullptr;
  harbelt_plugin* owner_ = nullptr;
  IUnknown* component_ = nullptr;
  std::u16string wide_text_;   // what the console was last given
  std::string wide_source_;    // the display text it was made from
};
