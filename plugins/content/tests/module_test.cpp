// Tests of contentguard.hfp loaded in process with a fake host: identity and
// information, its node and menu, the counters and event descriptions, the
// command overrides, start and stop, and the menu toggles with the rule
// records they push.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <prsht.h>
#include <windows.h>

#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/event_description.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_services.h"
#include "interfaces/plugin_cfg_provider.h"
#include "interfaces/plugin_embedding.h"
#include "interfaces/field_text.h"
#include "interfaces/unit_test.h"
#include "plugin_fw/storage/rule_storage_mem.h"
#include "std_plugin_module.h"

namespace {

struct recording_rules : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int category, int code, const void* data, uint32_t length, int, int, int) override {
    std::string line = std::to_string(category) + " " + std::to_string(code) + " ";
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < length; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
      line += hex;
    }
    calls.push_back(line);
    return 1;
  }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
  std::vector<std::string>& calls;
  explicit recording_rules(std::vector<std::string>& calls) : calls(calls) {}
};

struct fake_queue : rule_assistant_queue {
  intptr_t add(learning_item*) override { return 0; }
  intptr_t drop_module(HINSTANCE module) override {
    dropped.push_back(module);
    return 1;
  }
  std::vector<HINSTANCE> dropped;
};

struct fake_requests : request_info_service {
  const request_info_record* record(uintptr_t) override { return nullptr; }
  uintptr_t find(uint32_t) override { return 0; }
};

struct fake_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    if (id == rule_assistant_queue_id && iid == rule_assistant_queue_interface_id) {
      calls.push_back("queue");
      return &queue;
    }
    if (id == request_info_service_id && iid == request_info_interface_id) {
      calls.push_back("requests");
      return &requests;
    }
    if (id == engine_service_id && iid == engine_service_interface_id) {
      calls.push_back("rules");
      return &rules;
    }
    if (id == engine_plugin_id) calls.push_back("data engine");
    return nullptr;
  }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    calls.push_back("query " + std::to_string(code));
    if (output && size >= 4) {
      const uint32_t answer = code == host_query::may_change_settings ? (allowed ? 1 : 0) : 0x55;
      std::memcpy(output, &answer, 4);
    }
    return 1;
  }
  std::vector<std::string> calls;
  recording_rules rules{calls};
  fake_queue queue;
  fake_requests requests;
  bool allowed = true;
};

// Rule records as the fake host writes them.
const std::string kClear = "6 9 fefff758";
const std::string kWeb = "6 22 fefff758000000002a00";
const std::string kMail = "6 22 fefff75800000000406d61696c00";

// Cancels every settings sheet shown while it lives, keeping their titles.
struct sheet_canceller {
  std::vector<std::string> titles;
  hbtest::modal_script script{[this](HWND sheet, int) {
    char title[128] = {};
    GetWindowTextA(sheet, title, sizeof title);
    titles.push_back(title);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return false;
  }};
};

class ContentguardModule : public std_plugin_module {
 protected:
  ContentguardModule() : std_plugin_module("contentguard.hfp") {}
};

TEST_F(ContentguardModule, ReportsItsIdentityAndInformation) {
  GUID id{};
  EXPECT_EQ(send(plugin_command::get_plugin_id, &id), 1);
  EXPECT_EQ(id, contentguard_plugin_id);
  const struct {
    uint32_t mask;
    uint32_t name_size, title_size;
    const char* name;
    const char* title;
    uint32_t flags, value;
  } cases[] = {
      {0, 32, 32, "", "", 7, 7},
      {plugin_info_mask::every, 32, 32, "WEB", "Active Content", 1, 25},
      {plugin_info_mask::every, 3, 7, "WE", "Active", 1, 25},
      {plugin_info_mask::title | plugin_info_mask::value, 32, 32, "", "Active Content", 7, 25},
  };
  for (const auto& c : cases) {
    char name[32] = {}, title[32] = {};
    plugin_info_record info(name, c.name_size, title, c.title_size);
    info.mask = c.mask;
    info.flags = 7;
    info.value = 7;
    EXPECT_EQ(send(plugin_command::get_plugin_info, &info), 1);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(title, c.title);
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(info.value, c.value);
  }
}

TEST_F(ContentguardModule, HandsOutItsPartsByIdentifier) {
  EXPECT_NE(plugin->query_interface(IID_harbelt_plugin_tree), nullptr);
  EXPECT_NE(plugin->query_interface(IID_stat_events_int), nullptr);
  EXPECT_NE(plugin->query_interface(IID_harbelt_plugin_cfg_provider), nullptr);
  EXPECT_EQ(plugin->query_interface(IID_harbelt_data2), nullptr);
  auto* provider = static_cast<harbelt_plugin_cfg_provider*>(plugin->query_interface(IID_harbelt_plugin_cfg_provider));
  int object = 0;
  provider->set_config(&object);
  EXPECT_EQ(provider->get_config(), &object);

  auto* descriptions = static_cast<event_description*>(plugin->query_interface(IID_event_description));
  ASSERT_NE(descriptions, nullptr);
  std::vector<std::string> listed;
  for (intptr_t at = descriptions->get_first(25002); at;) {
    char text[64] = {};
    event_name_record record;
    record.name = text;
    record.name_size = sizeof text;
    at = descriptions->get_next(25002, at, &record);
    listed.push_back(std::to_string(record.value) + " " + text);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"12 Pop-up windows", "1 ActiveX", "8 JavaScript", "9 VBScript",
                                              "2 Java Applets", "4 Flash", "0 Cookies", "5 Hidden Frames",
                                              "6 Animated GIF", "3 Referrers"}));
}

TEST_F(ContentguardModule, InitRegistersTheCountersInTheirOrder) {
  fake_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  auto* counters = static_cast<stat_events_int*>(plugin->query_interface(IID_stat_events_int));
  std::vector<std::string> listed;
  for (void* at = counters->get_first_counter(); at; at = counters->get_next_counter(at)) {
    char caption[64] = {};
    counter_info info;
    info.mask = counter_info_mask::caption | counter_info_mask::id;
    info.caption = caption;
    info.caption_size = sizeof caption;
    counters->get_counter_info(at, &info);
    listed.push_back(std::to_string(info.id) + " " + caption);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "12 Pop-up windows blocked", "1 ActiveX Controls blocked", "8 JavaScripts blocked",
                        "9 Visual Basic Scripts blocked", "2 Java Applets blocked", "4 Flash Content blocked",
                        "0 Cookies blocked", "5 Hidden Frames blocked", "6 Animated GIFs blocked",
                        "7 External Active Content blocked", "3 Referrers blocked"}));
  send(plugin_command::detach);
}

// Start fetches the queue before the request information; stop drops the
// module's questions; the toggles store, withdraw and push again.
TEST_F(ContentguardModule, MenuTogglesPushTheRulesAndADeniedOneDoesNothing) {
  fake_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  ASSERT_EQ(send(plugin_command::start), 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"queue", "requests", "data engine", "rules"}));
  host.calls.clear();
  EXPECT_EQ(send(plugin_command::apply_rules), 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{kWeb, kMail}));

  const struct {
    uint32_t id;
    bool allowed;
    int result;
    std::vector<std::string> calls;
    bool web_checked, mail_checked;
  } cases[] = {
      {4000, true, 1, {"query 5", kClear, kMail}, false, true},
      {4000, true, 1, {"query 5", kClear, kWeb, kMail}, true, true},
      {4001, true, 1, {"query 5", kClear, kWeb}, true, false},
      {4001, false, 0, {"query 5"}, true, false},
      {4507, false, 0, {"query 5"}, true, false},
      {4507, true, 0, {"query 5", "query 21"}, true, false},
      {4002, true, 0, {}, true, false},
  };
  auto* tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
  sheet_canceller sheets;
  for (const auto& c : cases) {
    host.calls.clear();
    host.allowed = c.allowed;
    EXPECT_EQ(menu(c.id), c.result) << c.id;
    EXPECT_EQ(host.calls, c.calls) << c.id;
    plugin_item_info info;
    info.mask = item_info_mask::menu;
    ASSERT_TRUE(tree->get_item_info(tree->get_root(), &info));
    ASSERT_NE(info.menu, nullptr);
    EXPECT_EQ(GetMenuState(info.menu, 4000, MF_BYCOMMAND) & MF_CHECKED, c.web_checked ? MF_CHECKED : 0u) << c.id;
    EXPECT_EQ(GetMenuState(info.menu, 4001, MF_BYCOMMAND) & MF_CHECKED, c.mail_checked ? MF_CHECKED : 0u) << c.id;
  }
  // The fake host's parent window (0x55) is no window: no sheet shows.
  EXPECT_TRUE(sheets.titles.empty());
  host.calls.clear();
  EXPECT_EQ(send(plugin_command::clear_rules), 1);
  EXPECT_EQ(host.calls, std::vector<std::string>{kClear});
  ASSERT_EQ(send(plugin_command::stop), 1);
  ASSERT_EQ(host.queue.dropped.size(), 1u);
  EXPECT_NE(host.queue.dropped[0], nullptr);
  ASSERT_EQ(send(plugin_command::detach), 1);
  // Without the rule service nothing is sent, and both still answer 1.
  host.calls.clear();
  EXPECT_EQ(send(plugin_command::apply_rules), 1);
  EXPECT_EQ(send(plugin_command::clear_rules), 1);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ContentguardModule, OverriddenCodesAnswerAsTheHostExpects) {
  fake_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  int parent = 0;
  const struct {
    int code;
    void* data;
    int result;
  } cases[] = {
      {plugin_command::open_properties, &parent, 1},   // whatever the sheet answered
      {plugin_command::refresh_statistics, nullptr, 0},
      {4, &parent, 0},
      {22, nullptr, 0},
      {plugin_command::driver_started, nullptr, 1},
      {plugin_command::load_ini_settings, nullptr, 1},  // beside the test program: none there
  };
  sheet_canceller sheets;
  for (const auto& c : cases) EXPECT_EQ(send(c.code, c.data), c.result) << c.code;
  EXPECT_EQ(sheets.titles, std::vector<std::string>{"Active Content Properties"});
  EXPECT_EQ(plugin->command(engine_plugin_id, 10001, nullptr, 0), 0);
  send(plugin_command::detach);
}

TEST_F(ContentguardModule, TheNodeShowsItsNameIconsAndHelpTopic) {
  auto* tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->get_root(), 1u);
  char display[8] = {}, key[64] = {}, help[64] = "contentguard.chm::/";
  plugin_item_info info;
  info.mask = item_info_mask::display_text | item_info_mask::key_name | item_info_mask::icon |
              item_info_mask::second_icon | item_info_mask::state | item_info_mask::help_path;
  info.display_text = display;
  info.display_text_size = sizeof display;
  info.key_name = key;
  info.key_name_size = sizeof key;
  info.help_path = help;
  ASSERT_TRUE(tree->get_item_info(1, &info));
  EXPECT_STREQ(display, "Active ");
  EXPECT_STREQ(key, "WEB");
  EXPECT_EQ(info.state, 1u);
  EXPECT_STREQ(help, "contentguard.chm::/about");
  ASSERT_NE(info.icon, nullptr);
  ASSERT_NE(info.second_icon, nullptr);
  ICONINFO parts{};
  ASSERT_TRUE(GetIconInfo(info.second_icon, &parts));
  BITMAP bitmap{};
  GetObjectA(parts.hbmColor, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 32);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  DestroyIcon(info.icon);
  DestroyIcon(info.second_icon);
  EXPECT_FALSE(tree->get_item_info(2, &info));
  EXPECT_NE(tree->get_window(1), nullptr);
}

// What the section holds, line by line.
std::vector<std::string> section_lines(const char* section, const std::string& file) {
  std::vector<char> block(1 << 16);
  GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), file.c_str());
  std::vector<std::string> out;
  for (const char* p = block.data(); *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

TEST_F(ContentguardModule, AnOlderSettingsFileIsConvertedAtOnce) {
  const std::string dir = hbtest::make_temp_dir("cg_module");
  std::string host_file = dir + "/harbelt.exe";
  const std::string ini = dir + "/harbelt.ini";
  const auto write_old_layout = [&] {
    WritePrivateProfileStringA("Web", "Enabled", "1", ini.c_str());
    WritePrivateProfileStringA("Web", "WWWPages", "\"*\" AX=0", ini.c_str());
    WritePrivateProfileStringA("Web\\Sites", "1", "\"site.example\" Scrpt=0", ini.c_str());
  };
  write_old_layout();
  EXPECT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 1);
  const std::vector<std::string> expected = {
      "site.example=0000000033000", "_default=1311111111111", "_mailnews=1111111111111",
      "_new_site_flag=no",          "_enable_www_filtering=yes", "_enable_mail_filtering=yes",
  };
  EXPECT_EQ(section_lines("host_list", ini), expected);
  EXPECT_TRUE(section_lines("Web", ini).empty());

  // With a configuration object set the host stores the settings itself.
  WritePrivateProfileStringA("host_list", nullptr, nullptr, ini.c_str());
  write_old_layout();
  auto* provider = static_cast<harbelt_plugin_cfg_provider*>(plugin->query_interface(IID_harbelt_plugin_cfg_provider));
  ASSERT_NE(provider, nullptr);
  int object = 0;
  provider->set_config(&object);
  EXPECT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 1);
  EXPECT_TRUE(section_lines("host_list", ini).empty());
  EXPECT_TRUE(section_lines("Web", ini).empty());
  EXPECT_EQ(send(plugin_command::store_ini_settings, host_file.data()), 1);
  EXPECT_EQ(section_lines("host_list", ini), expected);
}

TEST_F(ContentguardModule, StoresAndLoadsItsSettingsInTheGivenStorage) {
  constexpr int kStorageInData = 2;
  rule_storage_mem storage;
  EXPECT_EQ(send(plugin_command::load_settings, &storage, kStorageInData), 0);  // no "Web" yet
  EXPECT_EQ(send(plugin_command::store_settings, &storage, kStorageInData), 1);
  char name[8] = {};
  unsigned length = 0;
  ASSERT_TRUE(storage.get_value("Web\\@www\\HostName", nullptr, name, sizeof name, &length, 0x100, nullptr));
  EXPECT_EQ(std::string(name, length), std::string("*", 2));
  EXPECT_EQ(send(plugin_command::load_settings, &storage, kStorageInData), 1);
}

TEST_F(ContentguardModule, TheSelfTestStoresAndLoadsTheSampleSettings) {
  auto entry = reinterpret_cast<get_test_collection_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_test_collection")));
  ASSERT_NE(entry, nullptr);
  unit_test_collection* collection = entry();
  ASSERT_NE(collection, nullptr);
  unit_test_position at = collection->get_first();
  ASSERT_NE(at, nullptr);
  unit_test* test = collection->get_test(at);
  unit_test_position descriptor = test->get_first();
  const unit_test_name* name = nullptr;
  ASSERT_TRUE(test->get_name(descriptor, &name));
  EXPECT_EQ(std::string(name->text, name->length), "[CONTENTGUARD] store&load test");
  EXPECT_TRUE(collection->run_all());
  const unit_test_result* result = nullptr;
  ASSERT_EQ(test->get_result(descriptor, &result), 1);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(result->passed, 1);
  collection->free();
}

// A record whose field 25002 holds value (absent when has_value is false),
// or whose read fails with error.
struct one_field_record : harbelt_log {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  int32_t is_open(int*) override { return 1; }
  int32_t add_new() override { return 1; }
  int32_t edit(uint32_t) override { return 1; }
  int32_t update(uint32_t*) override { return 1; }
  int32_t cancel_update() override { return 1; }
  int32_t set_field(uint32_t, const void*, uint32_t) override { return 1; }
  int32_t get_field(uint32_t field_id, void* buffer, uint32_t* size) override {
    if (error) return error;
    if (field_id != 25002 || !has_value) {
      *size = 0;
      return 0;
    }
    std::memcpy(buffer, &value, sizeof value);
    *size = sizeof value;
    return 0;
  }
  int32_t delete_record(uint32_t) override { return 1; }
  int32_t get_record_count(int*) override { return 1; }
  int32_t get_field_count(int*) override { return 1; }
  int32_t get_first_field(field_position*) override { return 1; }
  int32_t get_next_field(field_description*, field_position*) override { return 1; }
  int32_t get_field_description(int, field_description*) override { return 1; }
  int32_t move_next() override { return 1; }
  int32_t move_prev() override { return 1; }
  int32_t move_first() override { return 1; }
  int32_t move_last() override { return 1; }
  int32_t go_to_bookmark(uint32_t) override { return 1; }
  int32_t get_bookmark(uint32_t*) override { return 1; }
  int32_t get_position(int*) override { return 1; }
  int32_t set_absolute_position(int) override { return 1; }
  int32_t move_relative(int) override { return 1; }
  int32_t requery() override { return 1; }
  int32_t set_open(int) override { return 1; }
  int32_t cancel() override { return 1; }
  int32_t get_field_by_index(int, void*, uint32_t*) override { return 1; }
  int32_t get_field_by_name(const char*, void*, uint32_t*) override { return 1; }
  int32_t set_field_by_index(int, const void*, uint32_t) override { return 1; }
  int32_t value = 0;
  bool has_value = true;
  int32_t error = 0;
};

TEST_F(ContentguardModule, FieldTextNamesTheItemOfTheActionColumn) {
  auto text_of = reinterpret_cast<get_field_text_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, get_field_text_name)));
  ASSERT_NE(text_of, nullptr);
  const struct {
    int32_t field;
    int32_t value;
    bool has_value;
    int32_t error;
    int32_t size;
    int32_t result;
    const char* text;  // null: the buffer untouched
  } cases[] = {
      {25002, 0, true, 0, 32, 0, "Cookies"},
      {25002, 12, true, 0, 32, 0, "Pop-up windows"},
      {25002, 8, true, 0, 5, 0, "Java"},
      {25002, 13, true, 0, 32, 0, "???"},
      {25002, -7, true, 0, 3, 0, "??"},
      {25002, 0, false, 0, 32, 0, "???"},          // absent: -1
      {25002, 13, true, 0, 0, 0, nullptr},
      {25002, 0, true, 0, 0, 0, nullptr},
      {25002, 0, true, E_INVALIDARG, 32, E_INVALIDARG, nullptr},
      {25003, 0, true, 0, 32, 1, nullptr},
  };
  for (const auto& c : cases) {
    one_field_record record;
    record.value = c.value;
    record.has_value = c.has_value;
    record.error = c.error;
    char text[32];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(text_of(&record, c.field, text, c.size, 0), c.result) << c.field << " " << c.value;
    if (c.text)
      EXPECT_STREQ(text, c.text) << c.value;
    else
      EXPECT_EQ(text[0], 'x') << c.value;
  }
  one_field_record record;
  EXPECT_EQ(text_of(&record, 25002, nullptr, 32, 0), static_cast<int32_t>(E_POINTER));
}

}  // namespace
