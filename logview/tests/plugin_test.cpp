// hb_log.dll loaded by a test host from an installation folder: its entry, commands, tree, views and node requests.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hb_test.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/log_nodes.h"
#include "interfaces/plugin_embedding.h"
#include "tree/node_item.h"

namespace logtest {
namespace {

// A notification as the host received it: its record copied field by field.
struct notice {
  // The code separates the kinds of notification; which of the members below are filled depends on
  // type.
  int code = 0;
  uint32_t type = 0;
  // Owner and node are filled from node records and stay null for descriptions, as icon and texts
  // stay empty for node records.
  harbelt_plugin* owner = nullptr;
  void* node = nullptr;
  uint32_t zero = 0;
  std::vector<char> texts;  // the 1024 bytes of a description
  HICON icon = nullptr;
};

// Plays the host: it keeps every notification in order and answers the request for the engine with
// whatever the test put into engine.
class test_host : public harbelt_core {
 public:
  void notify(const GUID& command_set, int code, const void* data, uint32_t type) override {
    // Runs for each notification, so a message under a foreign command set fails the test even
    // when that test does not look at the notices.
    EXPECT_EQ(command_set, plugin_command_set);
    notice n;
    n.code = code;
    n.type = type;
    if (type == node_record_type) {
      auto* r = static_cast<const node_record*>(data);
      n.owner = r->owner, n.node = r->node, n.zero = r->zero;
    } else if (type == description_record_type) {
      auto* r = static_cast<const description_record*>(data);
      // Copies all 1024 bytes and not a string, since a description holds more than one
      // zero-terminated text and the tests also compare the bytes behind them.
      n.texts.assign(r->texts, r->texts + 1024);
      n.icon = r->icon;
      n.zero = r->zero;
    }
    notices.push_back(n);
  }
  void* get_plugin(const GUID& plugin_id, const GUID& interface_id) override {
    // Both ids must match. The flag reflects the latest request, and the answer is the same
    // pointer whatever was asked for.
    asked_for_engine = plugin_id == engine_plugin_id && interface_id == IID_harbelt_data2;
    return engine;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }

  std::vector<notice> notices;
  // Null means the host has no engine to offer. The pointer is borrowed: the test that sets it
  // also releases the plugin it came from.
  harbelt_data2* engine = nullptr;
  bool asked_for_engine = false;
};

// Counts the boxes and keeps the words of the last one.
struct box_count {
  int count = 0;
  std::string text, caption;
  UINT type = 0;
};

// Takes the place of the message box and answers IDOK at once, so a test with an error message
// does not wait for a click. The context is the box_count given to HbSetMessageBoxHandler.
int count_box(void* context, HWND, LPCSTR text, LPCSTR caption, UINT type) {
  auto* boxes = static_cast<box_count*>(context);
  ++boxes->count;
  boxes->text = text;
  boxes->caption = caption;
  boxes->type = type;
  return IDOK;
}

// An installation folder with hb_log.dll and its files; hb_log.ini written
// before the module loads.
class Plugin : public ::testing::Test {
 protected:
  void SetUp() override {
    HbRootPath();
    // Each test gets a folder of its own, because the module writes hb_log.ini and menu.ini beside
    // itself. The closing slash lets file names be appended directly.
    folder = hbtest::make_temp_dir("install") + "/";
    // hb_data.dll is left out on purpose of the list: a test that wants the engine beside the
    // module calls install_engine().
    for (const char* file : {"hb_log.dll", "hb_log.en", "hb_log.de", "rc_macro.lst"})
      std::filesystem::copy_file(hbtest::out_dir() + "/" + file, folder + file);
    HbSetMessageBoxHandler(count_box, &boxes);
  }
  void TearDown() override {
    // The plugin goes before its module, as the code of release() lies in that module. The
    // pointers are not cleared here, so a test that calls TearDown itself must set both to null,
    // or the fixture's own call would release them a second time.
    if (plugin) plugin->release();
    if (module) FreeLibrary(module);
    HbSetMessageBoxHandler(nullptr, nullptr);
  }
  // copy_file throws when the target exists, so a test that calls this repeatedly removes the file
  // first.
  void install_engine() { std::filesystem::copy_file(hbtest::out_dir() + "/hb_data.dll", folder + "hb_data.dll"); }
  // Replaces the whole file, including everything the module wrote into it. Call it before load(),
  // which already reads the settings and adds defaults.
  void write_ini(const std::string& text) {
    FILE* f = std::fopen(ini().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string ini() const { return folder + "hb_log.ini"; }
  std::string key(const char* section, const char* name, const std::string& file = "") const {
    char value[1024] = {};
    GetPrivateProfileStringA(section, name, "<none>", value, sizeof value, (file.empty() ? ini() : file).c_str());
    return value;
  }
  // Brings up module, plugin and tree interface, in that order, but no nodes: those come with
  // attach(). A failed ASSERT leaves this helper and not the calling test.
  void load() {
    module = LoadLibraryA((folder + "hb_log.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(reinterpret_cast<void*>(GetProcAddress(module, "HarbeltGetPlugin")));
    ASSERT_NE(entry, nullptr);
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
    // The tests do not release this interface separately, so it is used only as long as plugin is
    // held.
    tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
    ASSERT_NE(tree, nullptr);
  }
  // Hands the host to the plugin, which then builds the tree from the settings file. The answer is
  // 1 on success.
  int attach() { return plugin->command(plugin_command_set, plugin_command::attach, &host, 0); }
  std::string text_of(plugin_node node) {
    char display[1024] = {}, section[1024] = {};
    plugin_item_info info;
    // The mask names the fields to fill; the texts go into buffers that belong to the caller, each
    // with its size beside it.
    info.mask = item_info_mask::display_text | item_info_mask::key_name;
    info.display_text = display, info.display_text_size = sizeof display;
    info.key_name = section, info.key_name_size = sizeof section;
    EXPECT_TRUE(tree->get_item_info(node, &info));
    return std::string(section) + "=" + display;
  }
  // The tree walked depth first: one "depth:section=display" line per node.
  std::vector<std::string> walk() {
    std::vector<std::string> lines;
    // A std::function, because the lambda calls itself. The loop runs along the siblings and the
    // call inside goes down to the children, so a node's line comes before those below it.
    std::function<void(plugin_node, int)> visit = [&](plugin_node node, int depth) {
      for (; node; node = tree->get_next_sibling(node, 0)) {
        lines.push_back(std::to_string(depth) + ":" + text_of(node));
        visit(tree->get_first_child(node), depth + 1);
      }
    };
    visit(tree->get_root(), 0);
    return lines;
  }

  std::string folder;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
  harbelt_plugin_tree* tree = nullptr;
  // Destroyed after TearDown has released the plugin, so the plugin does not outlive the host it
  // was attached to.
  test_host host;
  box_count boxes;
};

TEST_F(Plugin, TreesOfSettingsFiles) {
  // Child sections are found without regard to case, but the key must be spelled Childs: with
  // childs, Sub stays without children. A name that is already an ancestor is skipped, again
  // regardless of case, which drops A and main below A and Main below B and ends the recursion.
  // The same name twice among siblings is not a cycle and gives two nodes.
  struct {
    const char* what;
    std::string file;
    std::vector<std::string> tree;
  } cases[] = {
      {"two children", "[Main]\nChilds=A, B\n", {"0:Main=Firewall Logs", "1:A=A", "1:B=B"}},
      {"a section below itself",
       "[Main]\nChilds=A\n[A]\nDisplayName=First\nChilds=A,main,B\n[B]\nChilds=Main\n",
       {"0:Main=Firewall Logs", "1:A=First", "2:B=B"}},
      {"children keys with case", "[Main]\nChilds=Sub\n[SUB]\nchilds=X\n", {"0:Main=Firewall Logs", "1:Sub=Sub"}},
      {"headers without case", "[Main]\nChilds=Sub\n[SUB]\nChilds=X\n",
       {"0:Main=Firewall Logs", "1:Sub=Sub", "2:X=X"}},
      {"a child twice", "[Main]\nChilds=A,A\n", {"0:Main=Firewall Logs", "1:A=A", "1:A=A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(ini());
    write_ini(c.file);
    load();
    EXPECT_EQ(attach(), 1);
    EXPECT_EQ(walk(), c.tree);
    // Called by hand so that each case loads the module afresh. The two pointers are then cleared
    // for the fixture's own TearDown, and the message box handler it removed is set again.
    TearDown();
    plugin = nullptr;
    module = nullptr;
    HbSetMessageBoxHandler(count_box, &boxes);
  }
}

TEST_F(Plugin, LoadingWritesTheDefaultsAndNodesWriteTheirKeys) {
  write_ini("[Main]\nChilds=A, B\n");
  load();
  EXPECT_EQ(key("Main", "DisplayName"), "Firewall Logs");
  EXPECT_EQ(key("Plugins", "DisplayName"), "Plug-ins");
  EXPECT_EQ(key("Main", "Icon"), "hb_log.dll, 1");
  EXPECT_EQ(key("Main", "OpenIcon"), "hb_log.dll, 1");
  EXPECT_EQ(key("Main", "DataTable"), "");
  EXPECT_EQ(key("Settings", "OvewriteUserMenus"), "yes");
  // Loading writes the keys of the fixed sections, while those of a child section appear when
  // attach() makes its node.
  EXPECT_EQ(key("A", "DisplayName"), "<none>");
  ASSERT_EQ(attach(), 1);
  for (const char* section : {"A", "B"}) {
    // A node without a DisplayName takes its section name and writes that into the file.
    EXPECT_EQ(key(section, "DisplayName"), section);
    EXPECT_EQ(key(section, "Icon"), "");
    EXPECT_EQ(key(section, "OpenIcon"), "");
  }
  char lines[1024] = {};
  // Read as a whole section and not key by key, because the separator line occurs more than once
  // and the order matters.
  DWORD n = GetPrivateProfileSectionA("MenuPlugin", lines, sizeof lines, (folder + "menu.ini").c_str());
  std::string joined;
  // The lines come separated by zero characters, which are turned into bars so that the list can
  // be compared as one text.
  for (DWORD i = 0; i < n; ++i) joined.push_back(lines[i] ? lines[i] : '|');
  EXPECT_EQ(joined,
            "viewer_expand_all|viewer_collapse_all|----------|log_filter_add|----------|viewer_favorites_add_to|"
            "log_export|----------|log_clear|");
  HKEY paths = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0, KEY_READ, &paths),
            ERROR_SUCCESS);
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  RegQueryValueExA(paths, "hb_log.ini", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(paths);
  // The module records the full path of its settings file under this key when it loads.
  EXPECT_EQ(std::string(value), ini());
}

// A node's keys are written back as they were read at every load: without
// their quotes, cut to the size they are read in.
TEST_F(Plugin, NodesWriteTheirKeysBackAsRead) {
  // Both are longer than what is read: of 300 characters in the name 255 remain, of 600 in the
  // icon 519.
  const std::string long_name(300, 'n'), long_icon(600, 'i');
  write_ini("[Main]\nChilds=A\n[A]\nDisplayName=" + long_name + "\nIcon=\"x.dll, 2\"\nOpenIcon=" + long_icon + "\n");
  load();
  ASSERT_EQ(attach(), 1);
  char lines[4096] = {};
  DWORD n = GetPrivateProfileSectionA("A", lines, sizeof lines, ini().c_str());
  std::vector<std::string> written;
  // The buffer holds zero-terminated lines one behind the other, and an empty one marks the end.
  for (const char* line = lines; line < lines + n && *line; line += std::strlen(line) + 1) written.emplace_back(line);
  EXPECT_EQ(written, (std::vector<std::string>{"DisplayName=" + long_name.substr(0, 255), "Icon=x.dll, 2",
                                               "OpenIcon=" + long_icon.substr(0, 519)}));
}

// A no in one of its spellings keeps the user's menu; any other text replaces it. An unknown text
// such as maybe counts as yes but is written back unchanged, and an empty one is written as yes.
TEST_F(Plugin, UserMenusAreKeptOnlyWhenAsked) {
  struct {
    const char* setting;
    bool kept;
    const char* written;
  } cases[] = {{"n", true, "n"}, {"false", true, "false"}, {"1", false, "1"}, {"maybe", false, "maybe"}, {"", false, "yes"}};
  for (const auto& c : cases) {
    write_ini(std::string("[Settings]\nOvewriteUserMenus=") + c.setting + "\n");
    // A null key name deletes the whole section, so the marker written next is its only entry and
    // nothing remains from the case before.
    WritePrivateProfileStringA("MenuPreset", nullptr, nullptr, (folder + "menu.ini").c_str());
    WritePrivateProfileStringA("MenuPreset", "mine", "", (folder + "menu.ini").c_str());
    load();
    EXPECT_EQ(key("MenuPreset", "mine", folder + "menu.ini") == "", c.kept) << c.setting;
    EXPECT_EQ(key("Settings", "OvewriteUserMenus"), c.written) << c.setting;
    TearDown();
    plugin = nullptr;
    module = nullptr;
    HbSetMessageBoxHandler(count_box, &boxes);
  }
}

TEST_F(Plugin, ALongChainStopsAfterAThousandExpansions) {
  // Each section names the next, so without the limit the tree would have 1007 nodes: Main and S1
  // to S1006. The expansions of Main and of S1 to S999 make up the thousand, and the last one
  // creates S1000, which gives 1001.
  std::string file = "[Main]\nChilds=S1\n";
  for (int i = 1; i <= 1005; ++i)
    file += "[S" + std::to_string(i) + "]\nChilds=S" + std::to_string(i + 1) + "\n";
  write_ini(file);
  load();
  EXPECT_EQ(attach(), 1);
  // Main's expansion and 999 more: the node made by the last expansion is not expanded.
  EXPECT_EQ(walk().size(), 1001u);
}

TEST_F(Plugin, CommandsAndInformation) {
  write_ini("[Main]\n");
  load();
  // Any id that differs from plugin_command_set. The command is refused with 0 and leaves the
  // caller's id as it was.
  const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  GUID id{};
  EXPECT_EQ(plugin->command(other, plugin_command::get_plugin_id, &id, 0), 0);
  EXPECT_EQ(id, GUID{});
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::get_plugin_id, &id, 0), 1);
  EXPECT_EQ(id, hb_log_plugin_id);
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::start, nullptr, 0), 0);
  // Fields outside the mask keep what the caller put there, "####" or 77. A size counts the
  // terminator, so 4 leaves room for "Log".
  struct {
    uint32_t mask;
    uint32_t size;
    const char* short_name;
    const char* title;
    uint32_t value;
  } cases[] = {
      {plugin_info_mask::all, 32, "LogViewer", "Log Viewer", 25},
      {plugin_info_mask::short_name | plugin_info_mask::title, 4, "Log", "Log", 77},
      {plugin_info_mask::value, 32, "####", "####", 25},
  };
  for (const auto& c : cases) {
    char short_name[32] = "####", title[32] = "####";
    plugin_info_record record(short_name, c.size, title, c.size);
    record.mask = c.mask;
    record.value = 77;
    EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::get_plugin_info, &record, 0), 1);
    EXPECT_STREQ(short_name, c.short_name);
    EXPECT_STREQ(title, c.title);
    EXPECT_EQ(record.value, c.value);
  }
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::get_plugin_info, nullptr, 0), 0);
  EXPECT_EQ(plugin->query_interface(IID_harbelt_data2), nullptr);
  // Detaching is accepted although nothing was attached, and the tree has no root then.
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0), 1);
  EXPECT_EQ(tree->get_root(), 0u);
}

TEST_F(Plugin, TheEngineComesFromTheHostOrBesideTheModule) {
  // The host is asked first and hb_data.dll beside the module is the second source. The error box
  // appears when both fail.
  struct {
    const char* what;
    bool host_answers;
    bool installed;
    int boxes;
  } cases[] = {
      {"the host's engine", true, false, 0},
      {"hb_data.dll beside hb_log", false, true, 0},
      {"no engine", false, false, 1},
  };
  // The test loads an engine of its own from the build folder to have something the host can hand
  // out.
  HMODULE engine_module = LoadLibraryA((hbtest::out_dir() + "/hb_data.dll").c_str());
  ASSERT_NE(engine_module, nullptr);
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(reinterpret_cast<void*>(GetProcAddress(engine_module, "HarbeltGetPlugin")));
  harbelt_plugin* engine_plugin = entry();
  auto* engine = static_cast<harbelt_data2*>(engine_plugin->query_interface(IID_harbelt_data2));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what an earlier case copied; install_engine() would throw on an existing file, and
    // the case without an engine needs it gone.
    std::filesystem::remove(folder + "hb_data.dll");
    if (c.installed) install_engine();
    host.engine = c.host_answers ? engine : nullptr;
    boxes = {};
    write_ini("[Main]\n");
    load();
    // The answer is left unchecked because this test is about where the engine comes from and how
    // many boxes appear.
    attach();
    EXPECT_TRUE(host.asked_for_engine);
    EXPECT_EQ(boxes.count, c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes.text, "Cannot open hb_data.dll. Please install ODBC ver 3.0.");
      EXPECT_EQ(boxes.caption, "Quellor Log Engine Error");
      EXPECT_EQ(boxes.type, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
    }
    TearDown();
    plugin = nullptr;
    module = nullptr;
    HbSetMessageBoxHandler(count_box, &boxes);
  }
  // Comes after the loop, when every plugin that was given this engine has been released.
  engine_plugin->release();
}

TEST_F(Plugin, ItemInformation) {
  write_ini("[Main]\nChilds=A,B\n[A]\nIsFilter=yes\n[B]\nIcon=hb_log.dll, 1\n");
  load();
  // Counted after loading and before attaching, so the comparison at the end covers the icons made
  // for the tree and its nodes.
  const int icons_before = HbGdiObjectCount(HbGdiIconType());
  ASSERT_EQ(attach(), 1);
  plugin_node root = tree->get_root(), child = tree->get_first_child(root);
  EXPECT_EQ(tree->get_parent(child), root);
  EXPECT_EQ(tree->get_parent(root), 0u);
  EXPECT_EQ(tree->get_next_sibling(root, 0), 0u);
  EXPECT_EQ(tree->get_first_child(0), 0u);
  EXPECT_EQ(tree->reserved(1, 2), 0);
  // Node 0 stands for no node: asking for its information is refused before the null record
  // matters.
  EXPECT_FALSE(tree->get_item_info(0, nullptr));
  // A size of 5 leaves four characters and the terminator, so the root's name reads "Fire".
  struct {
    plugin_node node;
    uint32_t size;
    const char* display;
    uint32_t state;
  } cases[] = {{root, 64, "Firewall Logs", 0x3001}, {child, 64, "A", 1}, {root, 5, "Fire", 0x3001}};
  for (const auto& c : cases) {
    char display[64];
    // The fill shows a write past the end: the byte at index size must still be '#'.
    std::memset(display, '#', sizeof display);
    plugin_item_info info;
    info.mask = item_info_mask::display_text | item_info_mask::state | item_info_mask::icon |
                item_info_mask::second_icon;
    info.display_text = display;
    info.display_text_size = c.size;
    ASSERT_TRUE(tree->get_item_info(c.node, &info));
    // Always terminated inside the caller's size.
    EXPECT_STREQ(display, c.display);
    if (c.size < sizeof display) {
      EXPECT_EQ(display[c.size], '#');
    }
    EXPECT_EQ(info.state, c.state);
    // The filter node has the filter picture, the root the icon of hb_log.dll its keys name.
    EXPECT_NE(info.icon, nullptr);
    EXPECT_NE(info.second_icon, nullptr);
    // The icons handed out belong to the caller. If they were not destroyed here, the icon count
    // at the end would be higher than at the start.
    if (info.icon) DestroyIcon(info.icon);
    if (info.second_icon) DestroyIcon(info.second_icon);
  }
  // The icon list and every node free their own handles, each once.
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0), 1);
  plugin->release();
  plugin = nullptr;
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), icons_before);
}

TEST_F(Plugin, ViewWindows) {
  write_ini("[Main]\nChilds=A\n");
  load();
  ASSERT_EQ(attach(), 1);
  HWND parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  harbelt_plugin_window* window = tree->get_window(tree->get_first_child(tree->get_root()));
  ASSERT_NE(window, nullptr);
  HWND view = nullptr;
  // Without creation data no window is made.
  EXPECT_FALSE(window->create_window(nullptr, &view));
  plugin_window_create_info info;
  info.parent = parent;
  info.host_node_id = 17;
  // Left, top, right and bottom in the parent's client coordinates, so the view is 200 wide and
  // 100 high.
  info.position = {10, 20, 210, 120};
  ASSERT_TRUE(window->create_window(&info, &view));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetParent(view), parent);
  // The mask keeps the upper half of the style, and comparing for equality also rules out any
  // further style bits there.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(view, GWL_STYLE)) & 0xFFFF0000u, 0x50000000u);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(view, GWL_STYLE)) & 0x400u, 0x400u);
  EXPECT_TRUE(GetWindowLongA(view, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetDlgCtrlID(view), -1);
  RECT rect{};
  GetWindowRect(view, &rect);
  // GetWindowRect reports screen coordinates. The rectangle is converted as two points, from the
  // screen (null) to the parent, so that it can be compared with the position asked for.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 210);
  EXPECT_EQ(rect.bottom, 120);
  // A second view replaces the first.
  HWND second = nullptr;
  ASSERT_TRUE(window->create_window(&info, &second));
  // The window object holds one view at a time, so a host must not keep using the first handle
  // after asking for a second view.
  EXPECT_FALSE(IsWindow(view));
  window->destroy_window();
  EXPECT_FALSE(IsWindow(second));
  DestroyWindow(parent);
}

// Widens character by character, which suits the plain ASCII texts used here, and includes the
// terminator. The result points into out and is valid until that vector is assigned again.
OLECHAR* wide(const char* text, std::vector<OLECHAR>& out) {
  out.assign(text, text + std::strlen(text) + 1);
  return out.data();
}

// The requests answer 0 when carried out and 1 when refused. A refused one sends no notification,
// which the count of the list at the end confirms.
TEST_F(Plugin, NodeRequestsBecomeNotifications) {
  write_ini("[Main]\nChilds=A,B\n");
  load();
  ASSERT_EQ(attach(), 1);
  plugin_node root = tree->get_root(), a = tree->get_first_child(root);
  // The handle the tree gives to the host and the node object stand for the same node, so a test
  // can go from one to the other.
  INodeItem* node = node_item::from_handle(a);
  INodeItem* main_node = node_item::from_handle(root);
  std::vector<OLECHAR> w;
  BSTR text = nullptr;

  // The root cannot be removed.
  EXPECT_EQ(main_node->remove(), 1);
  // Node A has no children yet, so even the first index is out of range.
  EXPECT_EQ(node->select_child(0), 1);
  text = SysAllocString(wide("Filter0", w));
  EXPECT_EQ(node->add_child(text), 0);
  SysFreeString(text);
  plugin_node added = tree->get_first_child(a);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(text_of(added), "Filter0=Filter0");
  // A name of 128 characters is too long and is refused; so is a null text below.
  text = SysAllocString(wide(std::string(128, 'x').c_str(), w));
  EXPECT_EQ(node->add_child(text), 1);
  SysFreeString(text);
  EXPECT_EQ(node->add_child(nullptr), 1);
  text = SysAllocString(wide(std::string(300, 'r').c_str(), w));
  // The request is accepted even with 300 characters, but it just tells the host: the node's own
  // name and section stay as they were.
  EXPECT_EQ(node->rename(text), 0);
  SysFreeString(text);
  EXPECT_EQ(text_of(a), "A=A");
  // The index counts from zero, so 1 selects B, and 2 is out of range for two children.
  EXPECT_EQ(main_node->select_child(1), 0);
  EXPECT_EQ(main_node->select_child(2), 1);
  BSTR parent_section = nullptr;
  // The returned string belongs to the caller and is freed with SysFreeString. The root has no
  // parent section and answers 1.
  EXPECT_EQ(node_item::from_handle(added)->get_parent_section(&parent_section), 0);
  EXPECT_EQ(std::u16string(parent_section), u"A");
  SysFreeString(parent_section);
  EXPECT_EQ(main_node->get_parent_section(&parent_section), 1);
  EXPECT_EQ(node_item::from_handle(added)->remove(), 0);
  EXPECT_EQ(tree->get_first_child(a), 0u);

  // Five notices for four accepted requests: adding a child sends 48 and then 51 for the new node.
  // The rest follow in call order, 50 for the rename, 51 for the selected B and 49 for the
  // removal.
  struct {
    int code;
    void* node;
  } expected[] = {{48, reinterpret_cast<void*>(added)},
                  {51, reinterpret_cast<void*>(added)},
                  {50, reinterpret_cast<void*>(a)},
                  {51, reinterpret_cast<void*>(tree->get_next_sibling(a, 0))},
                  {49, reinterpret_cast<void*>(added)}};
  // An ASSERT, since the loop below indexes the notices by the expected count.
  ASSERT_EQ(host.notices.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(host.notices[i].code, expected[i].code) << i;
    EXPECT_EQ(host.notices[i].type, node_record_type) << i;
    EXPECT_EQ(host.notices[i].owner, plugin) << i;
    // The added node is gone by now; its handle is compared as a plain value and not followed.
    EXPECT_EQ(host.notices[i].node, expected[i].node) << i;
    EXPECT_EQ(host.notices[i].zero, 0u) << i;
  }
}

TEST_F(Plugin, StatusTextsArriveAsStrings) {
  write_ini("[Main]\n");
  load();
  ASSERT_EQ(attach(), 1);
  INodeItem* node = node_item::from_handle(tree->get_root());
  // An arbitrary value and no real icon: it has to come through to the host unchanged.
  HICON icon = reinterpret_cast<HICON>(uintptr_t{0x4711});
  std::vector<OLECHAR> w;
  // The bar in a text becomes a zero, which makes two strings of it. A text of 1030 characters is
  // cut to 1022, so two zero bytes close the 1024-byte buffer.
  struct {
    std::string texts;
    std::vector<char> start;  // the buffer's first bytes; the rest are zero
  } cases[] = {
      {"Records: 10|Filter on", {'R', 'e', 'c', 'o', 'r', 'd', 's', ':', ' ', '1', '0', 0, 'F', 'i', 'l', 't', 'e', 'r', ' ', 'o', 'n'}},
      {"", {}},
      {std::string(1030, 'z'), std::vector<char>(1022, 'z')},
  };
  for (const auto& c : cases) {
    host.notices.clear();
    BSTR text = SysAllocString(wide(c.texts.c_str(), w));
    EXPECT_EQ(node->set_description(text, icon), 0);
    SysFreeString(text);
    ASSERT_EQ(host.notices.size(), 1u);
    const notice& n = host.notices[0];
    EXPECT_EQ(n.code, 64);
    EXPECT_EQ(n.type, description_record_type);
    EXPECT_EQ(n.icon, icon);
    EXPECT_EQ(n.zero, 0u);
    std::vector<char> bytes = c.start;
    // Pads the expectation with zeros to the full size, so stray bytes behind the texts would fail
    // the comparison.
    bytes.resize(1024, 0);
    EXPECT_EQ(n.texts, bytes) << c.texts.size();
  }
}

TEST_F(Plugin, TheFolderJoinsThePathOnce) {
  char before[32767] = {};
  GetEnvironmentVariableA("PATH", before, sizeof before);
  write_ini("[Main]\n");
  load();
  char after[32767] = {};
  GetEnvironmentVariableA("PATH", after, sizeof after);
  // The folder is added at the end, behind a colon and with its closing slash.
  EXPECT_EQ(std::string(after), std::string(before) + ":" + folder);
  plugin->release();
  plugin = nullptr;
  // The module is really unloaded, so the second load runs its start-up again and must find its
  // folder in PATH already. load() then stores the new handles for TearDown.
  FreeLibrary(module);
  load();
  GetEnvironmentVariableA("PATH", after, sizeof after);
  EXPECT_EQ(std::string(after), std::string(before) + ":" + folder);
}

}  // namespace
}  // namespace logtest
