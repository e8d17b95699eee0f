// A plug-in module for the viewer's tests: a small node tree with views that
// answer the view query, every call written to "recording_plugin.log" in the
// machine root, and a door for tests to send notifications as a plug-in does.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "call_log.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/log_nodes.h"
#include "interfaces/plugin_embedding.h"
#include "interfaces/view_parts.h"

namespace {

constexpr char kLog[] = "recording_plugin.log";
// Shared by create_window, which registers the class, and DllMain, which unregisters it; both pass
// a null instance, so the name alone ties them together.
constexpr char kViewClass[] = "recording_view";

// Also on stderr, where a test reading a viewer process waits for it.
void say(const std::string& line) {
  hb::host::log_call(kLog, line);
  std::fprintf(stderr, "[recording] %s\n", line.c_str());
}

// Declared early because the two types need each other: a view points to its node, and a node
// holds its view by value. View methods that read the node are defined after it is complete.
struct node;

// The view of one node: a window that answers the view query with the parts below.
class node_view : public harbelt_plugin_window,
                  public command_site,
                  public plugin_ui2,
                  public msg_listener {
 public:
  // The owner is borrowed. The view is a member of that node, so the pointer holds as long as the
  // view does.
  explicit node_view(node* owner) : owner_(owner) {}

  void destroy_window() override;
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  // command_site
  int execute(int id) override;
  // Id 3 is "log_live_log" in find_id's list, so that command reports the state a test sets
  // through recording_set_live_state, and other ids report 1.
  int query_state(int id) override { return id == 3 ? live_state : 1; }
  int get_text(int id, char* buffer, unsigned size, int which) override { return 0; }
  // An id is the one-based place of the name in the list, compared without case: "LOG_LIVE_LOG"
  // gives 3. Reordering the list would detach query_state's fixed 3 from its command. An unknown
  // name gives -1.
  int find_id(const char* name) override {
    const char* names[] = {"log_filter_delete", "log_delay_filter_add", "log_live_log",
                           "log_write_all_records"};
    for (int i = 0; i < 4; ++i)
      if (_stricmp(name, names[i]) == 0) return i + 1;
    return -1;
  }
  // Nothing to free here: the view is part of its node and goes with it.
  void destroy() override {}
  void set_owner(void*) override {}
  void add_command(int, const char*, int, int) override {}
  int on_command(int, int) override { return 0; }

  // plugin_ui2
  bool attach(server_ui* frame) override;
  bool merge_menu(HMENU menu, int kind) override;
  bool get_menu_name(int, char* buffer, unsigned size) override { return false; }
  HACCEL get_accelerators() override { return nullptr; }
  bool is_busy() override { return false; }
  bool can_rename() override;
  bool rename(const char* new_name) override;

  // msg_listener
  int translate(MSG* message) override { return 0; }

  HWND window = nullptr;
  int live_state = 1;

 private:
  node* owner_;
  // Set by attach and cleared by destroy_window. merge_menu calls through it without a check, so
  // attach must have come first.
  server_ui* frame_ = nullptr;
};

// Handles, parent pointers and the view's owner are all raw node addresses, so a node must stay
// where it was built. Holding children by unique_ptr keeps their addresses when the vector grows.
struct node {
  std::string key, name;
  bool has_view = true, renamable = false;
  node* parent = nullptr;
  std::vector<std::unique_ptr<node>> children;
  node_view view{this};

  // Appends the child as the last sibling and returns a borrowed pointer. Keys are not checked for
  // duplicates; with two alike, find returns the one it meets first.
  node* add(const std::string& child_key, const std::string& child_name) {
    children.push_back(std::make_unique<node>());
    node* child = children.back().get();
    child->key = child_key;
    child->name = child_name;
    child->parent = this;
    return child;
  }
  // Searches depth first, a node before its children, with an exact match of case. "RecOld" is
  // reached after RecMain, RecConnections and RecAlerts; an unknown key gives null.
  node* find(const std::string& wanted) {
    if (key == wanted) return this;
    for (auto& child : children)
      if (node* found = child->find(wanted)) return found;
    return nullptr;
  }
};

// A handle is the node's address, so it is valid only while the plug-in that holds the tree lives.
// A null node becomes the null handle, which is how the root reports that it has no parent.
plugin_node handle(node* n) {
  return reinterpret_cast<plugin_node>(n);
}
node* from(plugin_node h) {
  return reinterpret_cast<node*>(h);
}

// Messages sent while the window is being created arrive before create_window stores the view, so
// the pointer can be null here; the query then falls through to the default procedure.
LRESULT CALLBACK view_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* view = reinterpret_cast<node_view*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == view_query_message && view && wparam && lparam) {
    const IID& id = *reinterpret_cast<const IID*>(wparam);
    void* answer = nullptr;
    // Each interface is a different base of the view and can lie at a different address. The cast
    // must name the base asked for, since the caller gets a bare void pointer and calls through it
    // as that interface.
    if (id == IID_command_site)
      answer = static_cast<command_site*>(view);
    else if (id == IID_plugin_ui || id == IID_plugin_ui2)
      answer = static_cast<plugin_ui2*>(view);
    else if (id == IID_msg_listener)
      answer = static_cast<msg_listener*>(view);
    *reinterpret_cast<void**>(lparam) = answer;
    // An id not listed above stores null and returns 0, so the caller's variable is written either
    // way.
    return answer != nullptr;
  }
  if (message == WM_WININICHANGE && lparam) {
    say(std::string("setting change ") + reinterpret_cast<const char*>(lparam));
    return 0;
  }
  // BeginPaint marks the area as painted; without it the window would go on receiving WM_PAINT.
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Holds the whole tree by value, so the release that drops the count to zero ends the nodes, their
// views and all handles together. The starting count of 1 belongs to whoever called the entry
// function.
class recording_plugin final : public harbelt_plugin, public harbelt_plugin_tree {
 public:
  recording_plugin() {
    root.key = "RecMain";
    root.name = "Recorded Logs";
    root.add("RecConnections", "Connections")->renamable = true;
    node* alerts = root.add("RecAlerts", "Alerts");
    alerts->add("RecOld", "Old alerts")->has_view = false;
  }
  ULONG add_ref() override { return ++count; }
  ULONG release() override {
    say("release");
    // The count is copied first because no member may be read once the object has deleted itself.
    const ULONG left = --count;
    if (!left) delete this;
    return left;
  }
  ~recording_plugin();
  // Attach keeps the core pointer and detach drops it; other commands are just logged. The answer
  // is 1 whatever the command.
  int command(const GUID& set, int code, void* data, int type) override {
    say("command " + std::to_string(code) + " type " + std::to_string(type));
    if (set == plugin_command_set && code == plugin_command::attach)
      core = static_cast<harbelt_core*>(data);
    if (set == plugin_command_set && code == plugin_command::detach) core = nullptr;
    return 1;
  }
  // With with_tree off, the tree is denied like any unknown id. The count is not raised for the
  // pointer handed out.
  void* query_interface(const GUID& id) override {
    return id == IID_harbelt_plugin_tree && with_tree ? static_cast<harbelt_plugin_tree*>(this)
                                                      : nullptr;
  }
  plugin_node get_root() override { return handle(&root); }
  plugin_node get_first_child(plugin_node n) override {
    return from(n)->children.empty() ? 0 : handle(from(n)->children.front().get());
  }
  plugin_node get_parent(plugin_node n) override { return handle(from(n)->parent); }
  // Finds the node among its parent's children and returns the one after it: RecConnections gives
  // RecAlerts, and RecAlerts gives 0. Testing i + 1 against the size stops before the last child
  // and also holds for an empty list.
  plugin_node get_next_sibling(plugin_node n, intptr_t) override {
    node* parent = from(n)->parent;
    if (!parent) return 0;
    for (size_t i = 0; i + 1 < parent->children.size(); ++i)
      if (parent->children[i].get() == from(n)) return handle(parent->children[i + 1].get());
    return 0;
  }
  // Fills just the fields the mask asks for. lstrcpynA cuts a long text to the buffer size,
  // terminator included.
  BOOL get_item_info(plugin_node n, plugin_item_info* info) override {
    node* at = from(n);
    if (info->mask & item_info_mask::display_text)
      lstrcpynA(info->display_text, at->name.c_str(), static_cast<int>(info->display_text_size));
    if (info->mask & item_info_mask::key_name)
      lstrcpynA(info->key_name, at->key.c_str(), static_cast<int>(info->key_name_size));
    if (info->mask & item_info_mask::state) info->state = at->has_view ? item_state_has_view : 0;
    return TRUE;
  }
  // Answers for a node without a view too; has_view shows only in the state that get_item_info
  // reports.
  harbelt_plugin_window* get_window(plugin_node n) override { return &from(n)->view; }

  node root;
  harbelt_core* core = nullptr;
  ULONG count = 1;
  bool with_tree = true;
  bool faults_in_views = false;
};

// Borrowed and not counted. Each entry function that makes a plug-in points it at the new one.
recording_plugin* g_plugin = nullptr;

// The test doors reach the plug-in the module made last, while it lives.
recording_plugin::~recording_plugin() {
  // An older plug-in may be released after a newer one was made; it must not clear the newer one's
  // pointer.
  if (g_plugin == this) g_plugin = nullptr;
}

void node_view::destroy_window() {
  say("destroy_window " + owner_->key);
  // A child window is destroyed along with its parent, so the handle kept here may already be
  // dead.
  if (window && IsWindow(window)) DestroyWindow(window);
  window = nullptr;
  frame_ = nullptr;
}

// A write through a null pointer the compiler can't see, in a frame of its own so that the
// crash report's stack list starts in this module.
int* volatile g_nowhere = nullptr;
__attribute__((noinline)) void fault_here() {
  say("fault");
  *g_nowhere = 1;
}

BOOL node_view::create_window(plugin_window_create_info* info, HWND* out) {
  // Registered again after each load: the class goes with the module (below).
  WNDCLASSA wc{};
  // Views made later in the same load find the class present and skip the registration, which
  // would fail for a name already taken.
  if (!GetClassInfoA(nullptr, kViewClass, &wc)) {
    wc.lpfnWndProc = view_proc;
    wc.lpszClassName = kViewClass;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
  }
  const RECT& r = info->position;
  say("create_window " + owner_->key + " size " + std::to_string(info->size) + " rect " +
      std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  // Comes after the log line and before the window exists, so the log shows which view was being
  // created when the fault struck.
  if (g_plugin && g_plugin->faults_in_views) fault_here();
  window =
      CreateWindowExA(0, kViewClass, owner_->key.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                      r.right - r.left, r.bottom - r.top, info->parent, nullptr, nullptr, nullptr);
  // From here on view_proc can answer the view query; it reads the view from this slot.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  *out = window;
  return window != nullptr;
}

int node_view::execute(int id) {
  say("execute " + std::to_string(id) + " on " + owner_->key);
  return 1;
}

bool node_view::attach(server_ui* frame) {
  frame_ = frame;
  say("attach " + owner_->key);
  return true;
}

// Adds "Recorded" and the node's key, such as "Recorded RecAlerts", to the first popup whose item
// data is 101, under an id the frame allocates. Without such a popup it adds nothing and returns
// false.
bool node_view::merge_menu(HMENU menu, int kind) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Zeroed anew in each round, so an item whose data can't be read fails the test below instead
    // of showing the values of the one before.
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_SUBMENU;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.dwItemData != 101 || !info.hSubMenu) continue;
    const int id = frame_->alloc_command_id(7, 0);
    AppendMenuA(info.hSubMenu, MF_STRING, static_cast<UINT_PTR>(id),
                ("Recorded " + owner_->key).c_str());
    say("merge_menu " + std::to_string(kind) + " id " + std::to_string(id));
    return true;
  }
  return false;
}

bool node_view::can_rename() {
  say("can_rename " + owner_->key);
  return owner_->renamable;
}

// The name "refused" lets a test see a rename turned down, with the old name kept. Only the name
// changes, so the key still finds the node. The renamable flag is not consulted here; can_rename
// reports it.
bool node_view::rename(const char* new_name) {
  say(std::string("rename ") + owner_->key + " to " + new_name);
  if (std::strcmp(new_name, "refused") == 0) return false;
  owner_->name = new_name;
  return true;
}

}  // namespace

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    // A class outlives its module unless unregistered: its procedure would point into freed code.
    UnregisterClassA(kViewClass, nullptr);
    say("unload");
  }
  return TRUE;
}

// This is the entry name a [Plugins] value without a comma stands for. The caller receives the
// first reference and gives it back through release.
HB_EXPORT harbelt_plugin* HarbeltGetPlugin() {
  say("entry HarbeltGetPlugin");
  g_plugin = new recording_plugin();
  return g_plugin;
}

// Makes the same plug-in as HarbeltGetPlugin; the log line tells which entry was called.
HB_EXPORT harbelt_plugin* recording_entry() {
  say("entry recording_entry");
  g_plugin = new recording_plugin();
  return g_plugin;
}

HB_EXPORT harbelt_plugin* recording_no_tree() {
  say("entry recording_no_tree");
  g_plugin = new recording_plugin();
  g_plugin->with_tree = false;
  return g_plugin;
}

// A plug-in whose views fault on the thread that creates them.
HB_EXPORT harbelt_plugin* recording_faulting() {
  say("entry recording_faulting");
  g_plugin = new recording_plugin();
  g_plugin->faults_in_views = true;
  return g_plugin;
}

// An entry that yields no plug-in. g_plugin is left alone, so the doors still reach one made
// before.
HB_EXPORT harbelt_plugin* recording_null() {
  say("entry recording_null");
  return nullptr;
}

// The test door: notifications as the plug-in's nodes send them.
HB_EXPORT void recording_notify(int code, const char* key) {
  // There is a core only between attach and detach; outside that time the call does nothing.
  if (!g_plugin || !g_plugin->core) return;
  // The record lives on this stack frame, so its address is good only until notify returns.
  node_record record;
  record.owner = g_plugin;
  node* n = g_plugin->root.find(key);
  record.node = n;
  g_plugin->core->notify(plugin_command_set, code, &record, node_record_type);
}

// Changes the tree without telling the core; a test sends the matching notification itself through
// recording_notify. An unknown parent is ignored.
HB_EXPORT void recording_add_node(const char* parent, const char* key, const char* name) {
  if (node* p = g_plugin ? g_plugin->root.find(parent) : nullptr) p->add(key, name);
}

HB_EXPORT void recording_set_name(const char* key, const char* name) {
  if (node* n = g_plugin ? g_plugin->root.find(key) : nullptr) n->name = name;
}

HB_EXPORT void recording_status(const char* texts, size_t size) {
  if (!g_plugin || !g_plugin->core) return;
  description_record record;
  record.texts = texts;
  (void)size;
  g_plugin->core->notify(plugin_command_set, node_notify::description, &record,
                         description_record_type);
}

HB_EXPORT void recording_set_live_state(const char* key, int state) {
  if (node* n = g_plugin ? g_plugin->root.find(key) : nullptr) n->view.live_state = state;
}

// Borrowed, and null before attach and after detach.
HB_EXPORT harbelt_core* recording_core() {
  return g_plugin ? g_plugin->core : nullptr;
}
