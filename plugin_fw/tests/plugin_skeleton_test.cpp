// Tests of the plug-in skeleton: the extended command table, the settings
// file of codes 16 and 17, the display information, the one-node tree with
// its menu brought up to date against this program's application, the
// node's view part and the properties sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "interfaces/provide_options.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/mfc/help_property_page.h"
#include "plugin_fw/module/mfc/iharbelt_plugin.h"
#include "plugin_fw/rules/rule_base.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

using strings = std::vector<std::string>;

// Drives a test_plugin derived from _IHarbeltPlugin through its command codes, its one-node tree
// and its view part. The overridden steps write their names into one log, and the tests compare
// that log with the expected order. made_plugin creates the object under this program's
// class-library state, so steps and menu updates reach the_app, whose handlers change the menu
// items. Other tests check information records filled by mask, where marker values show which
// fields were left alone. The last one scripts the properties sheet and closes it with OK or
// Cancel.
constexpr GUID kPluginId = {0x51525354, 0x5556, 0x5758, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kOtherSet = {0x99, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Menu ids of this program's application: 101 disabled and 102 checked by
// their update handlers, 104 disabled inside a submenu; 103 has none.
constexpr UINT kDisabledId = 101;
constexpr UINT kCheckedId = 102;
constexpr UINT kNoHandlerId = 103;
constexpr UINT kSubmenuId = 104;

// Supplies the update handlers that the menu test relies on. Items are matched by id, so the ids
// in the message map must be those the menu is built with.
class test_app : public CWinApp {
 public:
  afx_msg void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
  afx_msg void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(test_app, CWinApp)
ON_UPDATE_COMMAND_UI(kDisabledId, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(kCheckedId, OnUpdateChecked)
ON_UPDATE_COMMAND_UI(kSubmenuId, OnUpdateDisabled)
END_MESSAGE_MAP()

test_app the_app;

// The test keeps no pointer to the pages, so their destructors count here.
int g_pages_deleted = 0;

class counted_page : public CHelpPropertyPage {
 public:
  explicit counted_page(UINT id) : CHelpPropertyPage(id) {}
  ~counted_page() override { ++g_pages_deleted; }
};

class two_pages final : public IProvideOptions {
 public:
  int has_options() override { return 1; }
  const char* get_title() override { return "Test"; }
  const char* get_description() override { return "Test pages"; }
  void add_pages(CPropertySheet* sheet) override {
    sheet->AddPage(new counted_page(IDD_PAGE_WIDE));
    sheet->AddPage(new counted_page(IDD_PAGE_TALL));
  }
};

// A view object that logs what the view part forwards.
class logging_view final : public plugin_view_object {
 public:
  // Writes into the plug-in's own log by reference, so calls on the view and on the plug-in share
  // one sequence.
  explicit logging_view(strings& log) : log_(log) {}
  void on_view(intptr_t argument) override { log_.push_back("on_view " + std::to_string(argument)); }
  BOOL create_window(plugin_window_create_info* info, HWND* out) override {
    log_.push_back("create_window");
    // Hands the parent back as the window made, which shows that both pointers came through
    // without creating a window.
    if (out) *out = info ? info->parent : nullptr;
    return TRUE;
  }
  // Changes the value and returns something unrelated, so a caller shows which of the two it
  // passes on: for 5, the value becomes 15 and the return is 77.
  int exchange_value(int* value) override {
    log_.push_back("exchange " + std::to_string(*value));
    *value += 10;
    return 77;
  }
  intptr_t forward(intptr_t first, intptr_t second) override {
    log_.push_back("forward " + std::to_string(first) + " " + std::to_string(second));
    return first + second;
  }
  void set_flag(int on) override { log_.push_back("set_flag " + std::to_string(on)); }

 private:
  strings& log_;
};

struct fake_host final : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    // Gives out the engine service only when both ids match; service starts null, as for a host
    // without one.
    return id == engine_service_id && iid == engine_service_interface_id ? service : nullptr;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }
  engine_service* service = nullptr;
};

class test_plugin final : public _IHarbeltPlugin {
 public:
  // Hands the base class the string id of the sheet's caption and binds the view to this object's
  // log.
  test_plugin() : _IHarbeltPlugin(IDS_SHEET_CAPTION), the_view(log) {}

  const GUID* get_id() override { return &kPluginId; }
  void* get_local_interface(GUID id) override {
    // The flags let one class play a plug-in with or without option pages and a view.
    if (id == IID_IProvideOptions) return has_options ? &options : nullptr;
    if (id == IID_plugin_window_provider) return has_view ? &the_view : nullptr;
    return nullptr;
  }
  void get_display(HICON* icon, char* title, int size) override {
    // The icon, the title and the size are each checked, so a caller may ask for only one of the
    // two.
    if (icon) *icon = the_icon;
    if (title && size > 0) safe_mbsnbcpy(title, "Test Plug-in Title", size);
  }
  bool on_start() override { return note("on_start"), true; }
  bool on_stop() override { return note("on_stop"), true; }
  bool on_code5(void*) override { return note("on_code5"), true; }
  void apply_rules(bool flag) override { note(std::string("apply_rules ") + (flag ? "1" : "0")); }
  void prepare_code5() override { note("prepare_code5"); }
  void process_event(host_event_record*) override { note("process_event"); }
  void clear_rules() override { note("clear_rules"); }
  bool on_attach() override {
    note("on_attach");
    // Taken inside the step, because the class-library state is switched only while a command
    // runs.
    app_seen = AfxGetApp();
    return true;
  }
  void stop_cleanup() override { note("stop_cleanup"); }
  void stop_step() override { note("stop_step"); }
  void start_step() override { note("start_step"); }
  void on_code22() override { note("on_code22"); }
  const char* get_name() override { return "TESTNAME"; }
  HMENU get_menu() override { return menu; }
  void on_menu_command(unsigned id, int a, int b, int c) override {
    // The three further arguments are logged as their sum, which the command test expects to be 0.
    note("on_menu_command " + std::to_string(id) + " " + std::to_string(a + b + c));
  }
  void set_running(bool running) override { note(std::string("set_running ") + (running ? "1" : "0")); }
  void refresh_statistics() override { note("refresh_statistics"); }
  bool load_ini() override { return note("load_ini"), ini_answer; }
  bool store_ini() override { return note("store_ini"), ini_answer; }

  void note(const std::string& step) { log.push_back(step); }
  // Fixes the command set, so a test names only the code, the data and the kind.
  int send(int code, void* data, int kind = 0) { return command(plugin_command_set, code, data, kind); }

  // Has to stay declared before the_view, which is constructed with a reference to it.
  strings log;
  logging_view the_view;
  two_pages options;
  bool has_options = false;
  bool has_view = false;
  // What load_ini and store_ini answer, so a test can make the step itself fail.
  bool ini_answer = true;
  HICON the_icon = nullptr;
  HMENU menu = nullptr;
  CWinApp* app_seen = nullptr;
};

// The plug-in made as the module entry makes it: under this program's
// class-library state, so its steps see this program's application.
struct made_plugin {
  made_plugin() {
    // Switches the state until the constructor returns; the plug-in must be created within that
    // time to belong to this module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    object = new test_plugin;
  }
  // Gives up the only reference, which deletes the plug-in.
  ~made_plugin() { object->release(); }
  test_plugin* operator->() { return object; }
  test_plugin* object;
};

class PluginSkeleton : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module has to know its instance before anything is loaded from this program's resources.
    get_module()->init(GetModuleHandleA(nullptr));
    HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_INPUT);
  }
};

// value reaches the command by pointer, and only if with_data is set. steps is the whole log
// expected, in order.
struct step_case {
  const char* name;
  int code;
  bool with_data;
  uint32_t value;
  int kind;
  int result;
  strings steps;
};

TEST_F(PluginSkeleton, CommandsRunTheirStepsBeforeTheBaseTable) {
  // For apply_rules the flag is read only with kind 4: data 7 gives 1 and data 0 gives 0. Kind 4
  // without data runs nothing, while another kind applies with 0 whether there is data or not.
  // Start and stop both fix where set_running falls among their steps. Some codes answer 0
  // although their step ran, so the result alone does not tell whether anything happened.
  const step_case cases[] = {
      {"attach", plugin_command::attach, false, 0, 0, 1, {"on_attach"}},
      {"start", plugin_command::start, false, 0, 0, 1, {"start_step", "set_running 1", "on_start"}},
      {"code 5", 5, false, 0, 0, 1, {"prepare_code5", "on_code5"}},
      {"stop", plugin_command::stop, false, 0, 0, 1, {"set_running 0", "stop_step", "stop_cleanup", "on_stop"}},
      {"apply with the flag", plugin_command::apply_rules, true, 7, 4, 0, {"apply_rules 1"}},
      {"apply with a zero flag", plugin_command::apply_rules, true, 0, 4, 0, {"apply_rules 0"}},
      {"apply of another kind", plugin_command::apply_rules, true, 7, 0, 0, {"apply_rules 0"}},
      {"apply without the flag's data", plugin_command::apply_rules, false, 0, 4, 0, {}},
      {"apply of another kind without data", plugin_command::apply_rules, false, 0, 1, 0, {"apply_rules 0"}},
      {"clear", plugin_command::clear_rules, false, 0, 0, 0, {"clear_rules"}},
      {"code 22", 22, false, 0, 0, 0, {"on_code22"}},
      {"menu command", plugin_command::menu_command, true, 9, 0, 0, {"on_menu_command 9 0"}},
      {"menu command without data", plugin_command::menu_command, false, 0, 0, 0, {}},
      {"statistics", plugin_command::refresh_statistics, false, 0, 0, 0, {"refresh_statistics"}},
      {"event", plugin_command::host_event, true, 0, 0, 1, {"process_event"}},
      {"event without data", plugin_command::host_event, false, 0, 0, 0, {}},
      {"properties without option pages", plugin_command::open_properties, false, 0, 0, 0, {}},
      {"unknown code", 42, true, 0, 0, 0, {}},
  };
  for (const step_case& c : cases) {
    // A new plug-in for each case, so the log holds this command's steps only.
    made_plugin p;
    // A copy, since the command takes its data as a pointer that is not const.
    uint32_t value = c.value;
    EXPECT_EQ(p->send(c.code, c.with_data ? &value : nullptr, c.kind), c.result) << c.name;
    EXPECT_EQ(p->log, c.steps) << c.name;
  }
  made_plugin p;
  // A foreign command set must be refused before a step runs, hence the empty log.
  EXPECT_EQ(p->command(kOtherSet, plugin_command::start, nullptr, 0), 0);
  EXPECT_TRUE(p->log.empty());
}

TEST_F(PluginSkeleton, StepsRunUnderTheModulesState) {
  made_plugin p;
  EXPECT_EQ(p->send(plugin_command::attach, nullptr), 1);
  // AfxGetApp gives null in the test's own state, so finding the_app proves the command switched
  // to the module's state first.
  EXPECT_EQ(p->app_seen, &the_app);
  EXPECT_EQ(AfxGetApp(), nullptr);  // the caller's state is back
}

// The engine service stored at start comes from the attached host.
struct dummy_service final : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int, int, const void*, uint32_t, int, int, int) override { return 0; }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
};

// The first start has no host: it still succeeds and leaves the service null. After attaching,
// starting again fetches the service the host offers.
TEST_F(PluginSkeleton, StartFetchesTheEngineServiceOfTheHost) {
  made_plugin p;
  EXPECT_EQ(p->send(plugin_command::start, nullptr), 1);
  EXPECT_EQ(p->get_engine_service(), nullptr);
  dummy_service service;
  fake_host host;
  host.service = &service;
  p->send(plugin_command::attach, &host);
  EXPECT_EQ(p->send(plugin_command::start, nullptr), 1);
  EXPECT_EQ(p->get_engine_service(), &service);
}

struct path_case {
  const char* data;
  const char* expected;  // null: refused
};

TEST_F(PluginSkeleton, SettingsFileReplacesOnlyTheFileNamesExtension) {
  // 3 + 260 + 4 characters, which is more than a path buffer of MAX_PATH can hold.
  const std::string too_long = "C:\\" + std::string(MAX_PATH, 'a') + ".exe";
  // Only a dot in the file name counts, and only the last one: the dot in x.y stays and .ini is
  // added, while host.v2.exe becomes host.v2.ini.
  const path_case cases[] = {
      {"C:\\x\\host.exe", "C:\\x\\host.ini"},
      {"C:\\x.y\\host", "C:\\x.y\\host.ini"},
      {"C:\\x\\host.v2.exe", "C:\\x\\host.v2.ini"},
      {too_long.c_str(), nullptr},
  };
  for (int code : {plugin_command::load_ini_settings, plugin_command::store_ini_settings}) {
    const std::string step = code == plugin_command::load_ini_settings ? "load_ini" : "store_ini";
    for (const path_case& c : cases) {
      made_plugin p;
      EXPECT_EQ(p->send(code, const_cast<char*>(c.data)), c.expected ? 1 : 0) << c.data;
      // A refused path must leave the stored one empty and not cut short.
      EXPECT_STREQ(p->get_ini_path(), c.expected ? c.expected : "") << c.data;
      // The load or store step runs only once the path has been accepted.
      EXPECT_EQ(p->log, c.expected ? strings{step} : strings{}) << c.data;
    }
    made_plugin p;
    p->ini_answer = false;
    // With null data the path is made from the running program's own file name, which the lines
    // below work out for comparison.
    EXPECT_EQ(p->send(code, nullptr), 0);  // the step's own answer
    char executable[MAX_PATH] = {}, expected[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, executable, sizeof executable);
    ASSERT_TRUE(make_host_ini_path(executable, expected, sizeof expected));
    EXPECT_STREQ(p->get_ini_path(), expected);
  }
}

// The sizes are what the record is told; the buffers behind them are always 32 bytes.
struct info_case {
  const char* name;
  uint32_t mask;
  uint32_t name_size, title_size;
  bool options;
  const char* short_name;
  const char* title;
  uint32_t enabled, flags, value;
  bool id;
};

TEST_F(PluginSkeleton, InformationFillsWhatTheMaskAsks) {
  using namespace plugin_info_mask;
  // Each size includes the closing zero: 5 leaves room for TEST and 8 for Test Pl. With size 0
  // nothing is written. The flags value is 1 with option pages and 0 without.
  const info_case cases[] = {
      {"nothing", 0, 32, 32, true, "", "", 7, 7, 7, false},
      {"version alone", value, 32, 32, true, "", "", 7, 7, 25, false},
      {"everything", every, 32, 32, false, "TESTNAME", "Test Plug-in Title", 1, 0, 25, true},
      {"option pages", flags, 32, 32, true, "", "", 7, 1, 7, false},
      {"small buffers", every, 5, 8, false, "TEST", "Test Pl", 1, 0, 25, true},
      {"empty buffers", every, 0, 0, false, "", "", 1, 0, 25, true},
  };
  for (const info_case& c : cases) {
    made_plugin p;
    p->has_options = c.options;
    char name[32] = {}, title[32] = {};
    plugin_info_record info(name, c.name_size, title, c.title_size);
    info.mask = c.mask;
    // 7 is none of the values the command fills in, so a field that still holds it was not
    // touched.
    info.enabled = info.flags = info.value = 7;
    EXPECT_EQ(p->send(plugin_command::get_plugin_info, &info), 1) << c.name;
    EXPECT_STREQ(name, c.short_name) << c.name;
    EXPECT_STREQ(title, c.title) << c.name;
    EXPECT_EQ(info.enabled, c.enabled) << c.name;
    EXPECT_EQ(info.flags, c.flags) << c.name;
    EXPECT_EQ(info.value, c.value) << c.name;
    EXPECT_EQ(info.id == kPluginId, c.id) << c.name;
  }
  made_plugin p;
  // The field follows the plug-in's enabled setting, which the cases above saw as 1 for a new
  // object.
  p->set_enabled(0);
  plugin_info_record info;
  info.mask = enabled;
  info.enabled = 7;
  p->send(plugin_command::get_plugin_info, &info);
  EXPECT_EQ(info.enabled, 0u);
}

TEST_F(PluginSkeleton, TreeHasOneNode) {
  made_plugin p;
  // The interface comes back as void*, so it must be cast to the very type that was asked for.
  auto* tree = static_cast<harbelt_plugin_tree*>(p->query_interface(IID_harbelt_plugin_tree));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(p->query_interface(IID_IProvideOptions), nullptr);
  // Item 1 is the only node, and 0 means there is no such item.
  EXPECT_EQ(tree->get_root(), 1u);
  EXPECT_EQ(tree->get_first_child(1), 0u);
  EXPECT_EQ(tree->get_parent(1), 0u);
  EXPECT_EQ(tree->get_next_sibling(1, 0), 0u);
  char text[16] = "untouched";
  plugin_item_info info;
  // Asks for many fields at once, so an unknown item that was filled in by mistake would show.
  info.mask = 0x1ff;
  info.display_text = text;
  info.display_text_size = sizeof text;
  EXPECT_FALSE(tree->get_item_info(2, &info));
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(info.state, 0u);
  EXPECT_EQ(tree->get_window(2), nullptr);
}

// help_before is the folder placed in the buffer. help_after is the whole buffer afterwards, where
// null stands for the fitting folder with about.htm added.
struct item_case {
  const char* name;
  uint32_t mask;
  uint32_t text_size, key_size;
  const char* help_before;
  const char* text;
  const char* key;
  const char* help_after;
  uint32_t state;
};

TEST_F(PluginSkeleton, ItemInformationFillsWhatTheMaskAsks) {
  using namespace item_info_mask;
  const std::string long_help(MAX_PATH - 9, 'h');  // "about.htm" and its zero do not fit
  // 250 + 9 characters and the closing zero make exactly MAX_PATH, 260; one character more in the
  // folder is refused.
  const std::string fitting_help(MAX_PATH - 10, 'h');
  // Sizes count the closing zero, so 5 gives Test and 3 gives TE. A help path that would be too
  // long is left as it was, not cut.
  const item_case cases[] = {
      {"texts", display_text | key_name, 64, 64, "", "Test Plug-in Title", "TESTNAME", "", 0},
      {"texts cut", display_text | key_name, 5, 3, "", "Test", "TE", "", 0},
      {"empty buffers", display_text | key_name, 0, 0, "", "", "", "", 0},
      {"state", state, 64, 64, "", "", "", "", 2},
      {"help path", help_path, 64, 64, "C:\\help\\", "", "", "C:\\help\\about.htm", 0},
      {"help path just fitting", help_path, 64, 64, fitting_help.c_str(), "", "", nullptr, 0},
      {"help path too long", help_path, 64, 64, long_help.c_str(), "", "", long_help.c_str(), 0},
  };
  for (const item_case& c : cases) {
    made_plugin p;
    // help is larger than MAX_PATH, so a name added past the limit would still land inside the
    // buffer and fail the comparison.
    char text[64] = {}, key[64] = {}, help[MAX_PATH + 16] = {};
    // The help path is both input and output: the file name is added to the folder already there.
    std::strcpy(help, c.help_before);
    plugin_item_info info;
    info.mask = c.mask;
    info.display_text = text;
    info.display_text_size = c.text_size;
    info.key_name = key;
    info.key_name_size = c.key_size;
    info.help_path = help;
    // The call succeeds even when the help path does not fit; only the buffer shows it.
    EXPECT_TRUE(p->get_item_info(1, &info)) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
    EXPECT_STREQ(key, c.key) << c.name;
    const std::string expected_help = c.help_after ? c.help_after : fitting_help + "about.htm";
    EXPECT_EQ(help, expected_help) << c.name;
    EXPECT_EQ(info.state, c.state) << c.name;
    EXPECT_EQ(info.icon, nullptr) << c.name;
  }
}

TEST_F(PluginSkeleton, ItemIconsAreCopiesTheCallerOwns) {
  made_plugin p;
  HDC screen = GetDC(nullptr);
  ICONINFO made{};
  made.fIcon = TRUE;
  made.hbmColor = CreateCompatibleBitmap(screen, 16, 16);
  made.hbmMask = CreateBitmap(16, 16, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);
  // The icon takes copies of the two bitmaps, so the test still has to delete its own at the end.
  p->the_icon = CreateIconIndirect(&made);
  ASSERT_NE(p->the_icon, nullptr);
  for (uint32_t mask : {item_info_mask::icon, item_info_mask::second_icon,
                        item_info_mask::icon | item_info_mask::second_icon}) {
    plugin_item_info info;
    info.mask = mask;
    EXPECT_TRUE(p->get_item_info(1, &info));
    EXPECT_EQ(info.icon != nullptr, (mask & item_info_mask::icon) != 0) << mask;
    EXPECT_EQ(info.second_icon != nullptr, (mask & item_info_mask::second_icon) != 0) << mask;
    for (HICON copy : {info.icon, info.second_icon}) {
      if (!copy) continue;
      // A different handle shows a copy was made; destroying it must not take away the plug-in's
      // icon, which the next pass uses again.
      EXPECT_NE(copy, p->the_icon);
      EXPECT_TRUE(DestroyIcon(copy));
    }
  }
  DestroyIcon(p->the_icon);
  DeleteObject(made.hbmColor);
  DeleteObject(made.hbmMask);
}

UINT state_of(HMENU menu, UINT id) {
  // Keeps only the bits for enabling and checking, so the results can be compared exactly.
  return GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
}

TEST_F(PluginSkeleton, MenuItemsAreUpdatedThroughTheApplication) {
  made_plugin p;
  HMENU menu = CreatePopupMenu();
  HMENU submenu = CreatePopupMenu();
  AppendMenuA(submenu, MF_STRING, kSubmenuId, "In the submenu");
  AppendMenuA(menu, MF_STRING, kDisabledId, "Disabled");
  AppendMenuA(menu, MF_STRING, kCheckedId, "Checked");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kNoHandlerId, "No handler");
  // Neither item without a handler may change: the plain one stays enabled and this one stays
  // grayed. Only MF_GRAYED is expected here, whereas the disabling handler sets MF_DISABLED too.
  AppendMenuA(menu, MF_STRING | MF_GRAYED, kNoHandlerId + 10, "No handler, grayed");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), "Submenu");
  p->menu = menu;
  plugin_item_info info;
  info.mask = item_info_mask::menu;
  EXPECT_TRUE(p->get_item_info(1, &info));
  // The node gives out the plug-in's own menu, already updated, and not a copy.
  EXPECT_EQ(info.menu, menu);
  EXPECT_EQ(state_of(menu, kDisabledId), static_cast<UINT>(MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(state_of(menu, kCheckedId), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(state_of(menu, kNoHandlerId), 0u);
  EXPECT_EQ(state_of(menu, kNoHandlerId + 10), static_cast<UINT>(MF_GRAYED));
  // The update has to go down into submenus, as this item is not in the menu handed over.
  EXPECT_EQ(state_of(submenu, kSubmenuId), static_cast<UINT>(MF_GRAYED | MF_DISABLED));
  // Destroys the attached submenu as well, so that one needs no call of its own.
  DestroyMenu(menu);
}

TEST_F(PluginSkeleton, ViewPartForwardsToTheViewObject) {
  made_plugin p;
  p->has_view = true;
  harbelt_plugin_window* window = p->get_window(1);
  ASSERT_NE(window, nullptr);
  // The part is returned as its base type, but the calls below belong to the list interface.
  auto* part = static_cast<harbelt_plugin_list*>(window);
  HWND made = nullptr;
  plugin_window_create_info create;
  // A made-up handle is enough, because logging_view only passes it back.
  create.parent = reinterpret_cast<HWND>(0x1234);
  EXPECT_TRUE(part->create_window(&create, &made));
  EXPECT_EQ(made, create.parent);
  // Both calls reach exchange_value with 5. This one passes on the changed value, 5 + 10, and the
  // next the return value, 77.
  EXPECT_EQ(part->get_view_value(5), 15);
  EXPECT_EQ(part->query_view_value(5), 77);
  part->notify_view(3);
  EXPECT_EQ(part->forward_view(20, 22), 42);
  // The view sees 1, not 9, since the flag is reduced to 0 or 1 on the way.
  part->set_view_flag(9);
  EXPECT_EQ(p->log, (strings{"create_window", "exchange 5", "exchange 5", "on_view 3", "forward 20 22", "set_flag 1"}));
  part->destroy_window();  // drops the view object
  p->log.clear();
  // With the view object gone the part itself can still be called, but it answers as if empty and
  // logs nothing.
  EXPECT_FALSE(part->create_window(&create, &made));
  EXPECT_EQ(part->get_view_value(5), 0);
  EXPECT_TRUE(p->log.empty());
}

TEST_F(PluginSkeleton, ViewPartAnswersNothingWithoutAViewObject) {
  made_plugin p;
  auto* part = static_cast<harbelt_plugin_list*>(p->get_window(1));
  ASSERT_NE(part, nullptr);  // handed out all the same
  HWND made = nullptr;
  plugin_window_create_info create;
  EXPECT_FALSE(part->create_window(&create, &made));
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(part->get_view_value(5), 0);
  EXPECT_EQ(part->query_view_value(5), 0);
  EXPECT_EQ(part->forward_view(1, 2), 0);
  // Calls without a result must also do nothing when there is no view object; the empty log covers
  // that plug-in's side.
  part->notify_view(1);
  part->set_view_flag(1);
  EXPECT_TRUE(p->log.empty());
}

struct sheet_case {
  const char* name;
  bool parent;
  int button;
  strings steps;
};

TEST_F(PluginSkeleton, PropertiesShowTheOptionPagesWithoutApply) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  // OK applies the rules with flag 0 before storing the settings file, and Cancel runs neither
  // step.
  const sheet_case cases[] = {
      {"OK applies and stores", true, kSheetOkId, {"apply_rules 0", "store_ini"}},
      {"Cancel changes nothing", true, IDCANCEL, {}},
      {"no parent's handle", false, IDCANCEL, {}},
  };
  for (const sheet_case& c : cases) {
    made_plugin p;
    p->has_options = true;
    g_pages_deleted = 0;
    bool shown = false, apply_visible = true;
    std::string caption;
    // Starts as an impossible handle, so the case without a parent passes only if the script
    // really read a null owner.
    HWND parent_seen = reinterpret_cast<HWND>(1);
    mfctest::scripted script({[&](HWND s) {
      shown = true;
      caption = mfctest::text_of(s);
      apply_visible = IsWindowVisible(GetDlgItem(s, kApplyButtonId));
      parent_seen = GetWindow(s, GW_OWNER);
      SendMessageA(GetDlgItem(s, c.button), BM_CLICK, 0, 0);
    }});
    // The data is the address of a window handle, not the handle itself. The answer is 0 whichever
    // button closed the sheet.
    EXPECT_EQ(p->send(plugin_command::open_properties, c.parent ? &owner : nullptr), 0) << c.name;
    EXPECT_TRUE(shown) << c.name;
    EXPECT_EQ(caption, "Sheet with help") << c.name;
    EXPECT_FALSE(apply_visible) << c.name;
    EXPECT_EQ(parent_seen, c.parent ? owner : nullptr) << c.name;
    EXPECT_EQ(p->log, c.steps) << c.name;
    // The pages must be gone by the time the command returns, after OK and Cancel alike.
    EXPECT_EQ(g_pages_deleted, 2) << c.name;
  }
  DestroyWindow(owner);
}

}  // namespace
