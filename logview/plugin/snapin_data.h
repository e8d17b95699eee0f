// hb_log's plug-in object: the entry a host obtains with HarbeltGetPlugin,
// its answers to the plug-in command set, and the tree of log views it
// builds from "hb_log.ini" and offers through harbelt_plugin_tree. The
// management console makes the same object as its snap-in data
// (IComponentData) and sees the tree as scope items.
#pragma once

#include <windows.h>

#include <mmc.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/com_unknown.h"
#include "icons/icon_grabber.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/plugin_embedding.h"
#include "tree/node_item.h"

// The lines of "hb_log.ini" read once for a whole open: each section's
// bracketed name followed by its lines, and where each header is.
class node_lines : public node_key_source {
 public:
  void read(const char* ini);
  void clear();
  // The first header equal to line without regard to case; -1 when none.
  long find_line(const char* line) const;
  bool value(const char* section, const char* key, std::string& out, bool* as_stored = nullptr) const override;

  std::vector<std::string> lines;

 private:
  std::unordered_map<std::string, size_t> headers_;  // lower-case header -> first line
};

class snapin_data : public com_unknown,
                    public IComponentData,
                    public harbelt_plugin,
                    public harbelt_plugin_tree {
 public:
  snapin_data();
  ~snapin_data() override;
  COM_UNKNOWN_FORWARD
  virtual bool get_info(plugin_info_record* record);

  IUnknown* find_interface(REFIID iid) override;

  // IComponentData: the management console's side of the snap-in.
  HRESULT STDMETHODCALLTYPE Initialize(LPUNKNOWN console) override;
  HRESULT STDMETHODCALLTYPE CreateComponent(LPCOMPONENT* out) override;
  HRESULT STDMETHODCALLTYPE Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT STDMETHODCALLTYPE Destroy() override;
  HRESULT STDMETHODCALLTYPE QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, LPDATAOBJECT* out) override;
  HRESULT STDMETHODCALLTYPE GetDisplayInfo(SCOPEDATAITEM* item) override;
  HRESULT STDMETHODCALLTYPE CompareObjects(LPDATAOBJECT a, LPDATAOBJECT b) override;
  // Gives the console's image list the two icon strips.
  HRESULT set_image_strip(IImageList* images);

  // harbelt_plugin
  ULONG add_ref() override { return com_unknown::add_ref(); }
  ULONG release() override { return com_unknown::release(); }
  int command(const GUID& command_set, int code, void* data, int data_type) override;
  void* query_interface(const GUID& id) override;

  // harbelt_plugin_tree
  plugin_node get_root() override;
  plugin_node get_first_child(plugin_node node) override;
  plugin_node get_parent(plugin_node node) override;
  plugin_node get_next_sibling(plugin_node node, intptr_t unused) override;
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  harbelt_plugin_window* get_window(plugin_node node) override;

  bool open();
  void close();
  bool build_children(const char* section, node_item* node);
  void load_node(node_item* node, const char* section);
  void collect_icons();

  // The node of this snap-in's tree at the address (a cookie, a scope
  // item's parameter, a data object's node); null when it is none of them.
  node_item* live_node(const void* address) const;
  // The node of a live data object of this snap-in; null otherwise.
  node_item* node_of(IDataObject* object) const;

  harbelt_core* host() const { return host_; }
  IConsole* console() const { return console_; }
  IConsoleNameSpace* name_space() const { return name_space_; }
  node_item* root() const { return root_; }
  const icon_grabber& icons() const { return icons_; }

  // The most recently made plug-in object of the process; null when none lives.
  static snapin_data* current();

 private:

  IConsole* console_ = nullptr;
  IConsoleNameSpace* name_space_ = nullptr;
  node_item* root_ = nullptr;
  int build_budget_ = 0;
  icon_grabber icons_;
  harbelt_core* host_ = nullptr;
  // Only while open runs.
  node_lines node_lines_;
};

com_unknown* create_snapin_data();
