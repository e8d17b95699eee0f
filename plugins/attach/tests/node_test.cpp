// Tests of attachguard's plug-in object as the host and the viewer see it:
// the interfaces it hands out, its event descriptions, its node with the
// statistics pane as its view, the pane's texts and counters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "hb_pictures.h"
#include "hb_test.h"
#include "host_services.h"
#include "interfaces/event_description.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/plugin_cfg_provider.h"
#include "interfaces/plugin_embedding.h"
#include "interfaces/provide_options.h"
#include "interfaces/serializable_object.h"

namespace {

// The fixture makes one object without a host, and the tests that need a host attach it
// themselves. The pointer may be null at the end, as one test releases the object in its body.
class AttachguardNode : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA((hbtest::out_dir() + "/attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    if (plugin) plugin->release();
    if (module) FreeLibrary(module);
  }
  // The interface comes back as a void pointer, so T has to be the type that the id stands for;
  // void will do where just its presence is tested. The parts are used without being released, as
  // the tests give back the plug-in object alone.
  template <class T>
  T* part(const IID& id) {
    return static_cast<T*>(plugin->query_interface(id));
  }
  int send(int code, void* data, int kind = 0) { return plugin->command(plugin_command_set, code, data, kind); }

  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
};

TEST_F(AttachguardNode, HandsOutItsParts) {
  EXPECT_NE(part<void>(IID_harbelt_plugin_tree), nullptr);
  EXPECT_NE(part<void>(IID_stat_events_int), nullptr);
  EXPECT_NE(part<void>(IID_event_description), nullptr);
  EXPECT_NE(part<void>(IID_harbelt_plugin_storage), nullptr);
  auto* provider = part<harbelt_plugin_cfg_provider>(IID_harbelt_plugin_cfg_provider);
  ASSERT_NE(provider, nullptr);
  // The configuration pointer is null at first and is handed back exactly as it was set.
  EXPECT_EQ(provider->get_config(), nullptr);
  int config = 0;
  provider->set_config(&config);
  EXPECT_EQ(provider->get_config(), &config);
  // Ids the object doesn't offer give null, and so does the id of the command set, which is good
  // for command but names no interface.
  EXPECT_EQ(part<void>(IID_IProvideOptions), nullptr);
  EXPECT_EQ(part<void>(plugin_command_set), nullptr);
}

TEST_F(AttachguardNode, EventDescriptionsNameTheActionsWithoutAHost) {
  auto* events = part<event_description>(IID_event_description);
  ASSERT_NE(events, nullptr);
  std::vector<std::pair<int32_t, std::string>> seen;
  // get_next does two things: it describes the entry at the position passed in and returns the
  // position after it. By the time the record is stored, at has already moved on, and the last
  // entry is still recorded although at is null then.
  for (intptr_t at = events->get_first(0); at;) {
    char name[64] = {};
    event_name_record record;
    record.name = name;
    record.name_size = sizeof name;
    at = events->get_next(0, at, &record);
    seen.emplace_back(record.value, name);
  }
  // The values add up like flags: 1 is the rename, 2 the report, and 3 both.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {0, "No action was taken"},
      {1, "Attachment was renamed"},
      {2, "Attachment was reported"},
      {3, "Attachment was renamed and reported"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(AttachguardNode, NodeHasTheTitleTheNameAndAView) {
  auto* tree = part<harbelt_plugin_tree>(IID_harbelt_plugin_tree);
  ASSERT_NE(tree, nullptr);
  char text[64] = {}, key[64] = {};
  plugin_item_info info;
  info.mask = item_info_mask::display_text | item_info_mask::key_name | item_info_mask::state;
  info.display_text = text;
  info.display_text_size = sizeof text;
  info.key_name = key;
  info.key_name_size = sizeof key;
  ASSERT_TRUE(tree->get_item_info(tree->get_root(), &info));
  EXPECT_STREQ(text, "Attachment Quarantine");
  EXPECT_STREQ(key, "RIVORUZU");
  EXPECT_EQ(info.state, item_state_has_view);
  // The state is set to 7 and left out of the mask, so it has to come back unchanged. Item 1
  // answers here, while 2 is no item of this plug-in and gives neither information nor a window.
  info.mask = item_info_mask::display_text;
  info.state = 7;
  ASSERT_TRUE(tree->get_item_info(1, &info));
  EXPECT_EQ(info.state, 7u);  // asked for nothing else
  EXPECT_FALSE(tree->get_item_info(2, &info));
  EXPECT_EQ(tree->get_window(2), nullptr);
}

std::string counter_caption(stat_events_int* counters, void* at, uint32_t* id) {
  char caption[64] = {};
  counter_info info;
  // Caption and id are asked for in one call; the record points at the local buffer, so the text
  // is copied into the returned string before the buffer goes.
  info.mask = counter_info_mask::caption | counter_info_mask::id;
  info.caption = caption;
  info.caption_size = sizeof caption;
  counters->get_counter_info(at, &info);
  *id = info.id;
  return caption;
}

TEST_F(AttachguardNode, AttachSetsThePanesCountersAndTheirStoredDays) {
  auto* counters = part<stat_events_int>(IID_stat_events_int);
  ASSERT_NE(counters, nullptr);
  // The list is empty until the attach, so the counters seen below were put there by that command.
  EXPECT_EQ(counters->get_first_counter(), nullptr);  // until attached
  host_services host(hbtest::make_temp_dir());
  ASSERT_EQ(send(plugin_command::attach, &host), 1);
  std::vector<std::pair<uint32_t, std::string>> seen;
  for (void* at = counters->get_first_counter(); at; at = counters->get_next_counter(at)) {
    uint32_t id = 0;
    std::string caption = counter_caption(counters, at, &id);
    seen.emplace_back(id, caption);
  }
  const std::vector<std::pair<uint32_t, std::string>> expected = {{1, "E-mail Attachments Renamed"},
                                                                  {2, "E-mail Attachments Reported"}};
  EXPECT_EQ(seen, expected);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Counters\\EmailAttachments",
                          0, KEY_READ, &key),
            ERROR_SUCCESS);
  // The value names are made of the counter's number and a period. Just their presence is checked,
  // not what they hold, and size is set again for each name because the query overwrites it.
  for (const char* name : {"Counter1StoredDay", "Counter2StoredWeek", "Counter1Day", "Counter2Week"}) {
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS)
        << name;
  }
  RegCloseKey(key);
  // A second attach must not add the counters again, or the pane would list each of them twice.
  ASSERT_EQ(send(plugin_command::attach, &host), 1);  // a second attach keeps two counters
  int count = 0;
  for (void* at = counters->get_first_counter(); at; at = counters->get_next_counter(at)) ++count;
  EXPECT_EQ(count, 2);
}

std::string text_of(HWND window) {
  // Longer texts are cut at 127 characters, which is enough for the button captions compared here.
  char text[128] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST_F(AttachguardNode, TheNodesViewIsTheStatisticsPane) {
  host_services host(hbtest::make_temp_dir());
  ASSERT_EQ(send(plugin_command::attach, &host), 1);
  auto* tree = part<harbelt_plugin_tree>(IID_harbelt_plugin_tree);
  harbelt_plugin_window* view = tree->get_window(1);
  ASSERT_NE(view, nullptr);
  HWND parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  plugin_window_create_info create;
  create.parent = parent;
  create.host_node_id = 5;
  // The pane is made as a child of this size inside the parent. The picture compared later depends
  // on it, so a change here needs a new reference.
  create.position = {0, 0, 420, 240};
  HWND pane = nullptr;
  ASSERT_TRUE(view->create_window(&create, &pane));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(GetParent(pane), parent);
  EXPECT_EQ(text_of(GetDlgItem(pane, 1000)), "&Show Log Preset");
  EXPECT_EQ(text_of(GetDlgItem(pane, 1003)), "Show &Detailed Log");
  HWND list = GetDlgItem(pane, 1002);
  ASSERT_NE(list, nullptr);
  // The list has one row for each of the two counters that the attach set.
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
  char caption[64] = {};
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  // The list view copies the heading into the caller's buffer, so both the pointer and its size
  // have to be set before the message.
  column.pszText = caption;
  column.cchTextMax = sizeof caption;
  SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ(caption, "Action");
  // The parent was created without the visible style, and a child window isn't shown before its
  // parent is, so this has to come before the repaint.
  ShowWindow(parent, SW_SHOW);
  hbtest::repaint(pane);
  EXPECT_TRUE(hbtest::matches_reference(pane, "attachguard_pane"));
  view->destroy_window();  // the pane stays: it goes with its parent
  EXPECT_TRUE(IsWindow(pane));
  // A second view while the first is still open replaces it.
  HWND second = nullptr;
  ASSERT_TRUE(view->create_window(&create, &second));
  EXPECT_FALSE(IsWindow(pane));
  EXPECT_TRUE(IsWindow(second));
  // The new pane fills its list afresh and again has two rows.
  EXPECT_EQ(SendMessageA(GetDlgItem(second, 1002), LVM_GETITEMCOUNT, 0, 0), 2);
  // The plug-in going takes its open pane with it; the host's window stays.
  plugin->release();
  // The object is gone, so the pointer is cleared to keep TearDown from releasing it a second
  // time.
  plugin = nullptr;
  EXPECT_FALSE(IsWindow(second));
  EXPECT_TRUE(IsWindow(parent));
  DestroyWindow(parent);
}

// F1 on the pane asks for the plug-in's "about" topic: with no help program
// running, the engine library is asked to start one with the address.
TEST_F(AttachguardNode, HelpOnThePaneOpensTheAboutTopic) {
  // The test holds the engine library loaded itself until the help request has been answered and
  // its log read.
  HMODULE engine = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
  ASSERT_NE(engine, nullptr);
  host_services host(hbtest::make_temp_dir());
  ASSERT_EQ(send(plugin_command::attach, &host), 1);
  harbelt_plugin_window* view = part<harbelt_plugin_tree>(IID_harbelt_plugin_tree)->get_window(1);
  ASSERT_NE(view, nullptr);
  HWND parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  plugin_window_create_info create;
  create.parent = parent;
  create.position = {0, 0, 420, 240};
  HWND pane = nullptr;
  ASSERT_TRUE(view->create_window(&create, &pane));
  const std::string log_path = hbtest::root_dir() + "/engine.log";
  // The log is removed just before the request, so what it holds afterwards, and above all its
  // first line, comes from this request.
  std::filesystem::remove(log_path);
  // The message that F1 leads to is sent straight to the pane, so the test needs neither the
  // keyboard nor the focus.
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.hItemHandle = pane;
  EXPECT_EQ(SendMessageA(pane, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 1);
  std::stringstream log;
  // The temporary stream lives until the end of the statement, long enough for its buffer to be
  // copied.
  log << std::ifstream(log_path).rdbuf();
  // A search backwards from position 0 can match just at the start, so this asks whether the log
  // begins with the call.
  EXPECT_EQ(log.str().rfind("RunProcess ", 0), 0u) << log.str();
  EXPECT_NE(log.str().find("/attachguard.chm::/about.htm /show_help\""), std::string::npos) << log.str();
  // The pane is a child of this window and is destroyed with it.
  DestroyWindow(parent);
  FreeLibrary(engine);
}

}  // namespace
