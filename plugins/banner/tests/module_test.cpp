// bannerguard.hfp loaded in process with a fake host: identity and information, its node and menu,
// the interfaces it hands out, the command overrides, settings through the storage kinds, and the
// self-test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_pictures.h"
#include "hb_test.h"
#include "interfaces/event_description.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_services.h"
#include "interfaces/plugin_cfg_provider.h"
#include "interfaces/plugin_embedding.h"
#include "interfaces/serializable_object.h"
#include "interfaces/unit_test.h"
#include "plugin_fw/storage/rule_storage_mem.h"
#include "dialog_answers.h"
#include "std_plugin_module.h"

namespace {

// Drives the loaded module through its commands and the interfaces it hands out, with a host that
// logs every query code and answers with a 4-byte number: 1 or 0 for the permission question, 0x55
// for the rest. Tests that attach this host end with detach, because it is a local of the test.
// The effect of a command is read back elsewhere: switches from the check marks of the node's
// menu, settings from a storage given with the command, and the sheet from a callback that runs
// while it is open. The self-test is reached through an exported function instead.
struct quiet_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    queries.push_back(code);
    if (output && size >= 4) {
      const uint32_t answer = code == host_query::may_change_settings ? (allowed ? 1 : 0) : 0x55;
      std::memcpy(output, &answer, 4);
    }
    return 1;
  }
  std::vector<int> queries;
  bool allowed = true;
};

class BannerguardModule : public std_plugin_module {
 protected:
  BannerguardModule() : std_plugin_module("bannerguard.hfp") {}
};

TEST_F(BannerguardModule, ReportsItsIdentityAndInformation) {
  GUID id{};
  EXPECT_EQ(send(plugin_command::get_plugin_id, &id), 1);
  EXPECT_EQ(id, bannerguard_plugin_id);
  const struct {
    uint32_t name_size, title_size;
    const char* name;
    // The second case gives buffers smaller than the texts: 2 bytes hold "A" and the NUL, 3 bytes
    // hold "Ad" and the NUL, so a text is cut and still terminated.
    const char* title;
  } cases[] = {{32, 32, "ADS", "Ads"}, {2, 3, "A", "Ad"}};
  for (const auto& c : cases) {
    char name[32] = {}, title[32] = {};
    plugin_info_record info(name, c.name_size, title, c.title_size);
    info.mask = plugin_info_mask::every;
    EXPECT_EQ(send(plugin_command::get_plugin_info, &info), 1);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(title, c.title);
    EXPECT_EQ(info.id, bannerguard_plugin_id);
    EXPECT_EQ(info.flags, 1u);
    EXPECT_EQ(info.value, 25u);
  }
}

TEST_F(BannerguardModule, HandsOutItsFacetsAndNothingForItsOwnIdentifier) {
  EXPECT_EQ(plugin->query_interface(bannerguard_plugin_id), nullptr);
  for (const GUID* iid : {&IID_harbelt_plugin_tree, &IID_stat_events_int, &IID_event_description,
                          &IID_harbelt_plugin_storage, &IID_harbelt_plugin_cfg_provider})
    EXPECT_NE(plugin->query_interface(*iid), nullptr);
  auto* provider = static_cast<harbelt_plugin_cfg_provider*>(
      plugin->query_interface(IID_harbelt_plugin_cfg_provider));
  // The pointer is merely compared, so an int serves as well as a real configuration object.
  int object = 0;
  provider->set_config(&object);
  EXPECT_EQ(provider->get_config(), &object);
}

// The texts of a page's static controls that their controls cut off.
std::vector<std::string> cut_texts(HWND page) {
  // Goes through the page's direct children and measures each text as the control would have to
  // draw it. A text counts as cut when it needs more height than the client area has.
  std::vector<std::string> cut;
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[16] = {}, text[512] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    GetWindowTextA(child, text, sizeof text);
    // Other controls, and statics without text, have nothing to measure.
    if (_stricmp(class_name, "static") != 0 || !text[0]) continue;
    RECT client{}, needed{};
    GetClientRect(child, &client);
    // With DT_CALCRECT and DT_WORDBREAK the width given here is kept as the wrapping width and the
    // bottom edge grows. The height is therefore what tells whether the text fits.
    needed.right = client.right;
    HDC dc = GetDC(child);
    // A context from GetDC starts with the system default font, so the control's own font must be
    // selected or the measured height would belong to another font. The old font goes back before
    // the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(child, WM_GETFONT, 0, 0)));
    DrawTextA(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    if (needed.bottom > client.bottom) cut.push_back(text);
  }
  return cut;
}

// The sheet as a person first sees it, on a new root without keywords, and
// every page's texts whole.
TEST_F(BannerguardModule, TheSheetShowsTheWholeTextsOfItsPages) {
  quiet_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  hbtest::picture seen;
  std::vector<std::string> cut;
  // The callback looks at the sheet and returns false without pressing a button.
  dialog_answers person([&](HWND window, const std::string& title) {
    if (title != "Ads Properties") return false;
    hbtest::repaint(window);
    // Taken before the loop below changes the page, so the picture shows the page that the sheet
    // opens with.
    seen = hbtest::picture_of(window);
    for (int page = 0; page < 4; ++page) {
      // A property sheet creates a page's window when the page is first shown, so each page is
      // selected before its handle is asked for.
      SendMessageA(window, PSM_SETCURSEL, page, 0);
      const auto shown = reinterpret_cast<HWND>(SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0));
      for (const std::string& text : cut_texts(shown)) cut.push_back(text);
    }
    return false;
  });
  int parent = 0;
  EXPECT_EQ(send(plugin_command::open_properties, &parent), 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(hbtest::picture_matches_reference(seen, "ads_properties"));
  // The streamed part is evaluated on failure alone, so front() isn't called on an empty vector
  // when the check holds.
  EXPECT_TRUE(cut.empty()) << cut.front();
  send(plugin_command::detach);
}

TEST_F(BannerguardModule, TheNodeMenuChecksTheSwitchesAndTogglesThemWhenAllowed) {
  quiet_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  auto* tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
  // Asks the tree for the menu again on each call, so the check mark reflects the switches as they
  // are at that moment.
  auto state_of = [&](UINT item) {
    plugin_item_info info;
    info.mask = item_info_mask::menu;
    tree->get_item_info(tree->get_root(), &info);
    return GetMenuState(info.menu, item, MF_BYCOMMAND) & MF_CHECKED;
  };
  EXPECT_TRUE(state_of(4021));
  EXPECT_TRUE(state_of(4025));
  // The command flips its own switch and leaves 4025 as it was.
  EXPECT_EQ(menu(4021), 1);
  EXPECT_FALSE(state_of(4021));
  EXPECT_TRUE(state_of(4025));
  host.allowed = false;
  // Without the host's permission both commands answer 0, and the switch behind 4025 keeps its
  // state.
  EXPECT_EQ(menu(4025), 0);
  EXPECT_EQ(menu(4024), 0);
  EXPECT_TRUE(state_of(4025));
  host.allowed = true;
  // The earlier commands put queries in the log too. Clearing it lets the comparison below show
  // just what 4024 asks, the permission first and then the parent window.
  host.queries.clear();
  dialog_answers person;
  EXPECT_EQ(menu(4024), 1);  // also when the sheet is cancelled
  EXPECT_EQ(host.queries,
            (std::vector<int>{host_query::may_change_settings, host_query::parent_window}));
  EXPECT_EQ(menu(4999), 0);
  int parent = 0;
  EXPECT_EQ(send(plugin_command::open_properties, &parent), 1);
  // The menu's parent, the host's answer 0x55, is no window: only the second sheet shows.
  EXPECT_EQ(person.titles, std::vector<std::string>{"Ads Properties"});
  plugin_item_info info;
  // The key buffer has room for "A" and its NUL. The help buffer comes with "topic:" in it, and
  // the expected "topic:about" shows that the plug-in appends to the caller's text rather than
  // replacing it.
  char text[16] = {}, key[2] = {}, help[32] = "topic:";
  info.mask = item_info_mask::display_text | item_info_mask::key_name | item_info_mask::state |
              item_info_mask::help_path | item_info_mask::icon;
  info.display_text = text;
  info.display_text_size = sizeof text;
  info.key_name = key;
  info.key_name_size = sizeof key;
  info.help_path = help;
  EXPECT_TRUE(tree->get_item_info(tree->get_root(), &info));
  EXPECT_STREQ(text, "Ads");
  EXPECT_STREQ(key, "A");
  EXPECT_STREQ(help, "topic:about");
  EXPECT_EQ(info.state, item_state_has_view);
  EXPECT_NE(info.icon, nullptr);
  // The icon handed out is the caller's to destroy.
  DestroyIcon(info.icon);
  send(plugin_command::detach);
}

TEST_F(BannerguardModule, SettingsGoThroughAGivenStorageWithoutAHost) {
  rule_storage_mem storage;
  auto* settings =
      static_cast<serializable_object*>(plugin->query_interface(IID_harbelt_plugin_storage));
  ASSERT_NE(settings, nullptr);
  // No host is attached yet: storing, and the loading further down, work with the storage passed
  // in the command.
  EXPECT_EQ(send(plugin_command::store_settings, &storage, 2), 1);
  rule_storage::section ads = nullptr;
  ASSERT_TRUE(storage.open_section("Ads", nullptr, &ads, storage_flag::read, nullptr));
  int32_t block_type = 0;
  unsigned got = 0;
  ASSERT_TRUE(
      storage.get_value("BlockType", ads, &block_type, 4, &got, storage_flag::read, nullptr));
  EXPECT_EQ(block_type, 1);
  // Changes one stored switch by hand, as a single byte, so that the load below has something to
  // bring in. The section is closed before the plug-in is told to load.
  uint8_t flag = 0;
  storage.set_value("EnableAds", ads, &flag, 1, storage_flag::write);
  storage.close_section(ads);
  EXPECT_EQ(send(plugin_command::load_settings, &storage, 2), 1);
  uint32_t id = 4021;
  quiet_host host;
  // Attached after the load, just for reading the menu: the missing check mark on 4021 shows that
  // the stored 0 arrived in the switch.
  send(plugin_command::attach, static_cast<harbelt_core*>(&host));
  auto* tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
  plugin_item_info info;
  info.mask = item_info_mask::menu;
  tree->get_item_info(tree->get_root(), &info);
  EXPECT_FALSE(GetMenuState(info.menu, id, MF_BYCOMMAND) & MF_CHECKED);
  send(plugin_command::detach);
}

TEST_F(BannerguardModule, TheSelfTestStoresAndLoadsTheSampleSettings) {
  // The cast goes through void (*)() because compilers may warn about a direct cast between unlike
  // function pointer types.
  auto entry = reinterpret_cast<get_test_collection_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_test_collection")));
  ASSERT_NE(entry, nullptr);
  unit_test_collection* collection = entry();
  ASSERT_NE(collection, nullptr);
  unit_test* test = collection->get_test(collection->get_first());
  unit_test_position descriptor = test->get_first();
  const unit_test_name* name = nullptr;
  ASSERT_TRUE(test->get_name(descriptor, &name));
  // The name comes with a length, so the string is built from both and doesn't rely on a closing
  // NUL.
  EXPECT_EQ(std::string(name->text, name->length), "[BANNERGUARD] store&load test");
  // Has to come before get_result, since the code and the passed count read below are those of
  // this run.
  EXPECT_TRUE(collection->run_all());
  const unit_test_result* result = nullptr;
  ASSERT_EQ(test->get_result(descriptor, &result), 1);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(result->passed, 1);
  // Comes last, because the test, its descriptor, the name and the result were all obtained
  // through the collection.
  collection->free();
}

TEST_F(BannerguardModule, TheReplacementImageIsWrittenInTheWindowsFolder) {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof folder);
  // The test sends no command of its own: the image is expected in place once the fixture has
  // loaded the module.
  EXPECT_EQ(hbtest::read_file(std::string(folder) + "/transp.gif").size(), 49u);
}

}  // namespace
