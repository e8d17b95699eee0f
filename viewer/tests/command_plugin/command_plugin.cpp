// A plug-in module for the viewer's command tests: three nodes whose views offer a small named
// command table with texts, a context-menu section, accelerators and a busy flag, all set through
// doors; executed commands and merges are written to "command_plugin.log" in the machine root.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "call_log.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/plugin_embedding.h"
#include "interfaces/view_parts.h"

namespace {

// Gives the tests a plug-in whose commands they control and whose calls they can read back from a
// log. HarbeltGetPlugin makes a command_plugin, which owns a fixed tree of nodes, each with its
// own command_view. A host takes a view from get_window, creates its window and asks that window
// for the command interfaces with view_query_message. The views share one command table, menu
// name, busy flag and accelerator table, which the exported doors change, so a state set once
// shows in every view.
constexpr char kLog[] = "command_plugin.log";
constexpr char kViewClass[] = "command_view";

// The text holds the menu text and the hint with a line feed between them. Both strings are
// borrowed pointers, not copies.
struct command_entry {
  const char* name;
  const char* text;
  int state;
};

// Ids are positions + 1.
command_entry g_commands[] = {
    {"log_export", "Export Log\nWrites the log to a file", 1},
    {"log_live_log", "Live\nRefreshes the log", 1},
    {"log_filter_reset", "Reset\nClears the filters", 1},
    {"log_write_all_records", "Write All\nWrites every record", 1},
    {"log_copy", "&Copy\nCopies the selected records", 1},
};
// Must equal the number of rows in g_commands, as the id checks and the name search rely on it.
constexpr int kCommandCount = 5;
std::string g_menu_name;
bool g_busy = false;
HACCEL g_accelerators = nullptr;

void say(const std::string& line) {
  hb::host::log_call(kLog, line);
}

class command_view : public harbelt_plugin_window, public command_site, public plugin_ui2 {
 public:
  explicit command_view(std::string key) : key_(std::move(key)) {}
  void destroy_window() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
  }
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  int execute(int id) override {
    say("execute " + std::string(g_commands[id - 1].name) + " on " + key_);
    return 1;
  }
  int query_state(int id) override {
    return id >= 1 && id <= kCommandCount ? g_commands[id - 1].state : 0;
  }
  // For log_export, which 0 gives "Export Log" and any other value the hint. "Export Log" has 10
  // characters, so a size below 11 returns 0 and leaves the buffer untouched. A text without a
  // line feed serves as both parts, because npos + 1 wraps to 0.
  int get_text(int id, char* buffer, unsigned size, int which) override {
    if (id < 1 || id > kCommandCount) return 0;
    std::string text = g_commands[id - 1].text;
    const size_t line_feed = text.find('\n');
    text = which == 0 ? text.substr(0, line_feed) : text.substr(line_feed + 1);
    if (size < text.size() + 1) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
  }
  int find_id(const char* name) override {
    for (int i = 0; i < kCommandCount; ++i)
      if (_stricmp(name, g_commands[i].name) == 0) return i + 1;
    return -1;
  }
  // The view is a member of its node and goes with it, so there is nothing to free here.
  void destroy() override {}
  void set_owner(void*) override {}
  void add_command(int, const char*, int, int) override {}
  int on_command(int, int) override { return 0; }

  bool attach(server_ui*) override { return true; }
  bool merge_menu(HMENU menu, int kind) override {
    say("merge_menu " + std::to_string(kind) + " on " + key_);
    return true;
  }
  bool get_menu_name(int kind, char* buffer, unsigned size) override {
    if (kind != 2 || size < g_menu_name.size() + 1) return false;
    std::memcpy(buffer, g_menu_name.c_str(), g_menu_name.size() + 1);
    return true;
  }
  HACCEL get_accelerators() override { return g_accelerators; }
  bool is_busy() override { return g_busy; }
  bool can_rename() override {
    say("can_rename " + key_);
    return false;
  }
  bool rename(const char*) override { return false; }

 private:
  std::string key_;
  HWND window_ = nullptr;
};

// Answers view_query_message: wparam points to the wanted interface id, lparam to the place for
// the pointer. An unknown id stores null and returns 0.
LRESULT CALLBACK view_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* view = reinterpret_cast<command_view*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == view_query_message && view && wparam && lparam) {
    const IID& id = *reinterpret_cast<const IID*>(wparam);
    void* answer = nullptr;
    // The bases of command_view lie at different addresses, so the cast to the exact interface
    // must come before the pointer becomes void*.
    if (id == IID_command_site)
      answer = static_cast<command_site*>(view);
    else if (id == IID_plugin_ui || id == IID_plugin_ui2)
      answer = static_cast<plugin_ui2*>(view);
    *reinterpret_cast<void**>(lparam) = answer;
    return answer != nullptr;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

BOOL command_view::create_window(plugin_window_create_info* info, HWND* out) {
  // Registered again after each load: the class goes with the module (below).
  WNDCLASSA wc{};
  // The views share one window class, so only the first window after a load has to register it.
  if (!GetClassInfoA(nullptr, kViewClass, &wc)) {
    wc.lpfnWndProc = view_proc;
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);
  }
  const RECT& r = info->position;
  window_ = CreateWindowExA(0, kViewClass, key_.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, info->parent, nullptr, nullptr,
                            nullptr);
  // Set only after creation, so messages sent during CreateWindowExA find no view and go to
  // DefWindowProcA.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  *out = window_;
  return window_ != nullptr;
}

struct node {
  std::string key, name;
  node* parent = nullptr;
  std::vector<std::unique_ptr<node>> children;
  command_view view{key};
  // Members are built in declaration order: key takes the text first, then view copies it from the
  // member, as k has been moved from.
  node(std::string k, std::string n) : key(std::move(k)), name(std::move(n)), view(key) {}
  node* add(const std::string& k, const std::string& n) {
    // Each child is allocated on its own, so its address, which also serves as its handle,
    // survives growth of the vector.
    children.push_back(std::make_unique<node>(k, n));
    children.back()->parent = this;
    return children.back().get();
  }
};

// A handle is the node's address, and null becomes the null handle. It is valid only while the
// plug-in exists.
plugin_node handle(node* n) {
  return reinterpret_cast<plugin_node>(n);
}
node* from(plugin_node h) {
  return reinterpret_cast<node*>(h);
}

// Counted by reference, starting at 1 for the caller of HarbeltGetPlugin. query_interface adds no
// reference, so the tree pointer must not be used after the last release.
class command_plugin final : public harbelt_plugin, public harbelt_plugin_tree {
 public:
  // Builds Commands with the children Child and Other, and Leaf below Child.
  command_plugin() {
    node* child = root.add("CmdChild", "Child");
    child->add("CmdLeaf", "Leaf");
    root.add("CmdOther", "Other");
  }
  ULONG add_ref() override { return ++count; }
  ULONG release() override {
    // The count is kept in a local because it is gone once the object deletes itself.
    const ULONG left = --count;
    if (!left) delete this;
    return left;
  }
  int command(const GUID&, int, void*, int) override { return 1; }
  void* query_interface(const GUID& id) override {
    return id == IID_harbelt_plugin_tree ? static_cast<harbelt_plugin_tree*>(this) : nullptr;
  }
  plugin_node get_root() override { return handle(&root); }
  plugin_node get_first_child(plugin_node n) override {
    return from(n)->children.empty() ? 0 : handle(from(n)->children.front().get());
  }
  // The root has no parent and yields the null handle.
  plugin_node get_parent(plugin_node n) override { return handle(from(n)->parent); }
  plugin_node get_next_sibling(plugin_node n, intptr_t) override {
    node* parent = from(n)->parent;
    if (!parent) return 0;
    // Stops one short of the end so that i + 1 is a valid index: Child finds Other, while Other,
    // the last, falls through to 0.
    for (size_t i = 0; i + 1 < parent->children.size(); ++i)
      if (parent->children[i].get() == from(n)) return handle(parent->children[i + 1].get());
    return 0;
  }
  BOOL get_item_info(plugin_node n, plugin_item_info* info) override {
    // Fills only the fields the mask asks for; lstrcpynA cuts a longer text to the given size,
    // terminator included.
    node* at = from(n);
    if (info->mask & item_info_mask::display_text)
      lstrcpynA(info->display_text, at->name.c_str(), static_cast<int>(info->display_text_size));
    if (info->mask & item_info_mask::key_name)
      lstrcpynA(info->key_name, at->key.c_str(), static_cast<int>(info->key_name_size));
    if (info->mask & item_info_mask::state) info->state = item_state_has_view;
    return TRUE;
  }
  // The node keeps ownership of the view; the caller only borrows it.
  harbelt_plugin_window* get_window(plugin_node n) override { return &from(n)->view; }

  node root{"CmdMain", "Commands"};
  ULONG count = 1;
};

}  // namespace

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // A class outlives its module unless unregistered: its procedure would point into freed code.
  if (reason == DLL_PROCESS_DETACH) UnregisterClassA(kViewClass, nullptr);
  return TRUE;
}

HB_EXPORT harbelt_plugin* HarbeltGetPlugin() {
  return new command_plugin();
}

// A command's state by name.
HB_EXPORT void command_set_state(const char* name, int state) {
  for (command_entry& entry : g_commands)
    if (_stricmp(name, entry.name) == 0) entry.state = state;
}

HB_EXPORT void command_set_menu_name(const char* name) {
  g_menu_name = name;
}

HB_EXPORT void command_set_busy(BOOL busy) {
  g_busy = busy != FALSE;
}

// The views' accelerator table: Ctrl+Shift+E for log_export (id 1).
HB_EXPORT void command_use_accelerators(BOOL use) {
  // The old table goes first, so repeated calls keep at most one and a call with FALSE leaves
  // none.
  if (g_accelerators) DestroyAcceleratorTable(g_accelerators);
  g_accelerators = nullptr;
  ACCEL entry{static_cast<BYTE>(FVIRTKEY | FCONTROL | FSHIFT), 'E', 1};
  if (use) g_accelerators = CreateAcceleratorTableA(&entry, 1);
}

// A command's "menu text\nhint"; the text must outlive the plug-in's use of it.
HB_EXPORT void command_set_text(const char* name, const char* text) {
  for (command_entry& entry : g_commands)
    if (_stricmp(name, entry.name) == 0) entry.text = text;
}
