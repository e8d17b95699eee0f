// A plug-in for the host's tests ("test_plugin.hfp"): it writes every call
// it gets to "test_plugin.log" in the machine root, keeps a run count in the
// host's configuration, and shows one node with a view, a menu and two
// counters.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "call_log.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_services.h"
#include "interfaces/plugin_embedding.h"

namespace {

// Answers the host as a small but complete plug-in and logs the calls it gets, so that tests can
// compare order, arguments and results. The exported function hands out one object; the host then
// drives it through command(), asks it for the tree interface, and gets the window interface from
// the tree's node. Attaching supplies the host pointer that loading and storing the settings
// depend on, and detaching takes it away. The log's wording is a contract with the tests that
// compare it.
constexpr GUID kTestPluginId = {
    0x51a0c0de, 0x1234, 0x4abc, {0x8d, 0x9e, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}};
constexpr char kLog[] = "test_plugin.log";
constexpr uint32_t kScanCommand = 100, kClearCommand = 101;
// Asked of another plug-in announced by the host: the file name of its
// module, when it is a copy of this one.
constexpr GUID kModuleNameQuery = {
    0x51a0c0de, 0x5678, 0x4abc, {0x8d, 0x9e, 0x10, 0x20, 0x30, 0x40, 0x50, 0x61}};
// Stays "?" until DllMain fills it in when the module is loaded.
char g_module_name[260] = "?";

void say(const std::string& line) {
  hb::host::log_call(kLog, line);
}

// The quotes keep an empty string ("") apart from a null pointer (null) in the log.
std::string text_or_null(const void* data) {
  return data ? "\"" + std::string(static_cast<const char*>(data)) + "\"" : "null";
}

// A 16 x 16 icon, a new one for each caller that owns it.
HICON make_icon() {
  HBITMAP color = CreateBitmap(16, 16, 1, 32, nullptr);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  ICONINFO parts{TRUE, 0, 0, mask, color};
  // CreateIconIndirect copies both bitmaps, so they are deleted here and only the icon is left for
  // the caller to destroy.
  HICON icon = CreateIconIndirect(&parts);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

// Cuts the text to fit and always ends it, which strncpy alone does not do when the text fills the
// buffer. With a size of 8, "TESTPLUG" becomes "TESTPLU". The check for zero matters because size
// - 1 would wrap around.
void copy_cut(char* buffer, uint32_t size, const char* text) {
  if (!buffer || !size) return;
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = '\0';
}

class test_plugin final : public harbelt_plugin,
                          public harbelt_plugin_tree,
                          public harbelt_plugin_window,
                          public stat_events_int {
 public:
  ULONG add_ref() override { return ++references; }
  ULONG release() override {
    // The count is kept in a local because the members are gone after the delete.
    const ULONG left = --references;
    say("release " + std::to_string(left));
    if (left == 0) delete this;
    return left;
  }
  int command(const GUID& command_set, int code, void* data, int kind) override;
  // Adds no reference, so the caller must not release the result on its own account. The casts
  // matter as the result is a void pointer: each base has its own address within the object, and a
  // bare `this` would reach the wrong one. The module name query returns a character buffer, not
  // an interface.
  void* query_interface(const GUID& id) override {
    if (id == IID_harbelt_plugin_tree) return static_cast<harbelt_plugin_tree*>(this);
    if (id == IID_stat_events_int) return static_cast<stat_events_int*>(this);
    if (id == kModuleNameQuery) return g_module_name;
    return nullptr;
  }

  // The tree is the single node 1; 0 stands for no node in the other answers.
  plugin_node get_root() override { return 1; }
  plugin_node get_first_child(plugin_node) override { return 0; }
  plugin_node get_parent(plugin_node) override { return 0; }
  plugin_node get_next_sibling(plugin_node, intptr_t) override { return 0; }
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  harbelt_plugin_window* get_window(plugin_node node) override {
    say("get_window " + std::to_string(node));
    return node == 1 ? static_cast<harbelt_plugin_window*>(this) : nullptr;
  }

  // Clearing the handle makes a second call harmless: it is logged but destroys nothing.
  void destroy_window() override {
    say("destroy_window");
    if (view) DestroyWindow(view);
    view = nullptr;
  }
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  // A position is the address of an entry in `counters`: the walk goes from the first entry to the
  // second and then to null.
  void* get_first_counter() override { return &counters[0]; }
  void* get_next_counter(void* position) override {
    return position == &counters[0] ? &counters[1] : nullptr;
  }
  // Fills in only the fields named in the mask and leaves the rest of the caller's record alone.
  void get_counter_info(void* position, counter_info* info) override {
    const auto* c = static_cast<const counter*>(position);
    if (!c || !info) return;
    if (info->mask & counter_info_mask::caption)
      copy_cut(info->caption, info->caption_size, c->caption);
    if (info->mask & counter_info_mask::id) info->id = c->id;
  }
  int get_time_span() override { return 1; }
  void set_time_span(int) override {}

 private:
  struct counter {
    uint32_t id;
    const char* caption;
  };
  // Private, so that the object can end only through release().
  ~test_plugin() = default;
  int settings(int code, void* data, int kind);
  void get_info(plugin_info_record* info) const;

  // The first reference belongs to whoever called get_harbelt_plugin.
  ULONG references = 1;
  harbelt_core* host = nullptr;
  HWND view = nullptr;
  HMENU menu = nullptr;
  uint32_t runs = 0;
  counter counters[2] = {{1, "Blocked"}, {2, "Allowed"}};
};

// A command of a foreign set returns 0 and is not logged. For the known set the line is built up
// case by case and written at the end with the result; codes without a case are logged as well and
// answer 1.
int test_plugin::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set != plugin_command_set) return 0;
  std::string line = "command " + std::to_string(code) + " kind " + std::to_string(kind);
  int result = 1;
  switch (code) {
    case plugin_command::attach:
      // The pointer is borrowed without a reference and is valid only until detach.
      host = static_cast<harbelt_core*>(data);
      line += host ? " host" : " null";
      break;
    case plugin_command::detach: host = nullptr; break;
    case plugin_command::plugin_loaded:
    case plugin_command::plugin_unloading: {
      auto* other = static_cast<harbelt_plugin*>(data);
      // Only a copy of this plug-in is expected to know this query; one that answers null is
      // logged as "?".
      const void* name = other ? other->query_interface(kModuleNameQuery) : nullptr;
      line += " about " + (name ? std::string(static_cast<const char*>(name)) : std::string("?"));
      break;
    }
    case plugin_command::get_plugin_id:
      // Copies the whole identifier into the caller's buffer, which must have room for a GUID.
      if (data) std::memcpy(data, &kTestPluginId, sizeof kTestPluginId);
      break;
    case plugin_command::get_plugin_info:
      get_info(static_cast<plugin_info_record*>(data));
      line += " mask " + std::to_string(data ? static_cast<plugin_info_record*>(data)->mask : 0);
      break;
    case plugin_command::load_ini_settings:
    case plugin_command::store_ini_settings: line += " " + text_or_null(data); break;
    case plugin_command::apply_rules:
      line += " value " + std::to_string(data ? *static_cast<const uint32_t*>(data) : 0);
      result = 0;
      break;
    case plugin_command::menu_command:
      line += " id " + std::to_string(data ? *static_cast<const uint32_t*>(data) : 0);
      result = 0;
      break;
    case plugin_command::open_properties: {
      // The data is the address of a window handle, not the handle itself.
      HWND parent = data ? *static_cast<HWND*>(data) : nullptr;
      char title[64] = {};
      if (parent) GetWindowTextA(parent, title, sizeof title);
      line += " parent \"" + std::string(title) + "\"";
      result = 0;
      break;
    }
    case plugin_command::load_settings:
    case plugin_command::store_settings:
      // Must run before the count is added to the line, so that a load shows the new value: a
      // stored 0 is logged as "runs 1".
      result = settings(code, data, kind);
      line += " runs " + std::to_string(runs);
      break;
    default: break;
  }
  say(line + " -> " + std::to_string(result));
  return result;
}

// Settings live in the host's configuration of kind 0: one run count.
int test_plugin::settings(int code, void*, int kind) {
  // Without a host, or for another kind, nothing is read or written and the command answers 0.
  if (!host || kind != 0) return 0;
  auto* service =
      static_cast<host_config_service*>(host->get_plugin(config_service_id, config_interface_id));
  rule_storage* storage = service ? service->configuration() : nullptr;
  if (!storage) return 0;
  if (code == plugin_command::load_settings) {
    unsigned size = 0;
    // A missing value is meant to leave this 0, so the count becomes 1. The load answers 1 whether
    // or not a value was found.
    runs = 0;
    storage->get_value("TestPlugin\\Runs", nullptr, &runs, sizeof runs, &size,
                       storage_flag::read_value, nullptr);
    ++runs;
    return 1;
  }
  // Stores the count unchanged; only loading raises it. The storage's own result becomes the
  // command's answer.
  return storage->set_value("TestPlugin\\Runs", nullptr, &runs, sizeof runs,
                            storage_flag::write_value | storage_flag::create);
}

// The mask chooses the fields, and the two texts are cut to the lengths the caller gave.
void test_plugin::get_info(plugin_info_record* info) const {
  if (!info) return;
  if (info->mask & plugin_info_mask::short_name)
    copy_cut(info->short_name, info->short_name_length, "TESTPLUG");
  if (info->mask & plugin_info_mask::title)
    copy_cut(info->title, info->title_length, "Test Plug-in");
  if (info->mask & plugin_info_mask::id) info->id = kTestPluginId;
  if (info->mask & plugin_info_mask::enabled) info->enabled = 1;
  if (info->mask & plugin_info_mask::flags) info->flags = 0;
  if (info->mask & plugin_info_mask::value) info->value = 25;
}

BOOL test_plugin::get_item_info(plugin_node node, plugin_item_info* info) {
  // Logged before the check, so that a refused request shows up too, with mask 0 when there is no
  // record.
  say("get_item_info " + std::to_string(node) + " mask " + std::to_string(info ? info->mask : 0));
  if (node != 1 || !info) return FALSE;
  if (info->mask & item_info_mask::display_text)
    copy_cut(info->display_text, info->display_text_size, "Test Plug-in");
  if (info->mask & item_info_mask::key_name)
    copy_cut(info->key_name, info->key_name_size, "TESTPLUG");
  // Each request makes a new icon that passes to the caller, unlike the menu below, which is made
  // once and handed out again by the same handle.
  if (info->mask & item_info_mask::icon) info->icon = make_icon();
  if (info->mask & item_info_mask::state) info->state = item_state_has_view;
  if (info->mask & item_info_mask::menu) {
    if (!menu) {
      menu = CreatePopupMenu();
      AppendMenuA(menu, MF_STRING, kScanCommand, "&Scan now");
      AppendMenuA(menu, MF_STRING, kClearCommand, "&Clear");
    }
    info->menu = menu;
  }
  return TRUE;
}

BOOL test_plugin::create_window(plugin_window_create_info* info, HWND* out) {
  if (!info || !out) return FALSE;
  // The position holds edges, not a size. For 180,0,780,500 the log shows those four numbers, and
  // the child window is 600 wide and 500 high.
  const RECT& r = info->position;
  char parent_class[64] = {};
  GetClassNameA(info->parent, parent_class, sizeof parent_class);
  say("create_window in " + std::string(parent_class) + " at " + std::to_string(r.left) + "," +
      std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) +
      " node " + std::to_string(info->host_node_id));
  view =
      CreateWindowExA(0, "STATIC", "Test plug-in statistics", WS_CHILD | WS_VISIBLE, r.left, r.top,
                      r.right - r.left, r.bottom - r.top, info->parent, nullptr, nullptr, nullptr);
  *out = view;
  return view != nullptr;
}

}  // namespace

// As the plug-ins do at start: the host runtime, when the host's engine
// library is in the process, asked whether the user may change settings
// and for the data engine's interface.
std::string runtime_answer() {
  // GetModuleHandleA finds only a module already in the process and does not load it. Without the
  // engine library the answer is empty and the log line stays plain.
  HMODULE engine = GetModuleHandleA(engine_module_name);
  // The step through void (*)() avoids the compiler's warning about casting between unrelated
  // function types.
  auto get_runtime = engine ? reinterpret_cast<get_runtime_fn>(reinterpret_cast<void (*)()>(
                                  GetProcAddress(engine, engine_get_runtime_export)))
                            : nullptr;
  engine_runtime* runtime = get_runtime ? get_runtime() : nullptr;
  if (!runtime) return {};
  // Starts at 1, so a query that writes nothing is reported as allowed.
  uint32_t allowed = 1;
  runtime->query(runtime_query::may_change_settings, nullptr, 0, &allowed, sizeof allowed);
  const bool data = runtime->get_plugin(engine_plugin_id, IID_harbelt_data2) != nullptr;
  return " with the host runtime (settings " + std::to_string(allowed) +
         (data ? ", data engine" : "") + ")";
}

// Keeps the module's file name, which tells copies of this plug-in apart.
HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH] = {};
    // Passing `instance` asks for this module's own path; a null handle would give the program's
    // path. A path without a slash is kept whole.
    GetModuleFileNameA(instance, path, sizeof path);
    const char* slash = std::strrchr(path, '/');
    std::snprintf(g_module_name, sizeof g_module_name, "%s", slash ? slash + 1 : path);
  }
  return TRUE;
}

// The caller receives the object with its one reference and ends it with release().
HB_EXPORT harbelt_plugin* get_harbelt_plugin() {
  say("get_harbelt_plugin" + runtime_answer());
  return new test_plugin;
}
