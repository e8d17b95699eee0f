// Tests of dnsstore.hfp loaded in process: its identity and information,
// its self-test, its settings through the host's commands and storage, its
// own sheet on command 35, the menu switch, and its reports.
#include <array>
#include <cstring>
#include <string>

#include <afxwin.h>

#include "dns_test_module.h"
#include "hb_dialog_steps.h"
#include "interfaces/dnsstore_plugin_ids.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/plugin_embedding.h"
#include "interfaces/report_record.h"
#include "interfaces/unit_test.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

namespace fs = std::filesystem;
using dnstest::host_calls;
using hbtest::dialog_steps;

class DnsstoreModule : public dnstest::module_fixture {};

// Checks that the plug-in fills only the fields the mask selects and respects the sizes of the
// buffers. In the second case a name size of 3 leaves room for "DN" and its NUL, while a title
// size of 4 just holds "DNS".
TEST_F(DnsstoreModule, IdentityAndInformation) {
  load();
  std::array<unsigned char, 16> id{};
  EXPECT_EQ(send(plugin_command::get_plugin_id, id.data()), 1);
  EXPECT_EQ(std::memcmp(id.data(), &dnsstore_plugin_id, 16), 0);
  const struct {
    uint32_t mask;
    uint32_t name_size, title_size;
    const char* name;
    const char* title;
    uint32_t flags, second_flags, value;
  } cases[] = {
      {plugin_info_mask::every | plugin_info_mask::second_flags, 32, 32, "DNS", "DNS Cache", 1, 1, 25},
      {plugin_info_mask::all, 3, 4, "DN", "DNS", 7, 7, 25},
      {plugin_info_mask::second_flags, 32, 32, "", "", 7, 1, 7},
  };
  for (const auto& c : cases) {
    char name[32] = {}, title[32] = {};
    plugin_info_record info(name, c.name_size, title, c.title_size);
    info.mask = c.mask;
    // The number fields start at 7, so a field outside the mask can be recognised by still being 7
    // afterwards. The second case shows that plugin_info_mask::all covers value but neither of the
    // two flag fields.
    info.flags = info.second_flags = info.value = 7;
    EXPECT_EQ(send(plugin_command::get_plugin_info, &info), 1);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(title, c.title);
    EXPECT_EQ(info.flags, c.flags) << c.mask;
    EXPECT_EQ(info.second_flags, c.second_flags) << c.mask;
    EXPECT_EQ(info.value, c.value) << c.mask;
  }
}

// Runs the test collection that the module exports. The name can be read from the descriptor
// beforehand, but a result is there to read only after run_all.
TEST_F(DnsstoreModule, TheSelfTestStoresAndLoadsTheSampleSettings) {
  load();
  auto entry = reinterpret_cast<get_test_collection_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_test_collection")));
  ASSERT_NE(entry, nullptr);
  unit_test_collection* collection = entry();
  ASSERT_NE(collection, nullptr);
  unit_test* test = collection->get_test(collection->get_first());
  unit_test_position descriptor = test->get_first();
  const unit_test_name* name = nullptr;
  ASSERT_TRUE(test->get_name(descriptor, &name));
  EXPECT_EQ(std::string(name->text, name->length), "[DNSSTORE] store&load test");
  EXPECT_TRUE(collection->run_all());
  const unit_test_result* result = nullptr;
  ASSERT_EQ(test->get_result(descriptor, &result), 1);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(result->passed, 1);
  // The collection is given back through its own method while the module is still loaded, since
  // the code that frees it is in that module.
  collection->free();
}

// A storage whose sections cannot be opened for writing.
class unwritable_storage : public rule_storage_mem {
 public:
  int open_section(const char* path, section parent, section* out, unsigned flags, cursor* position) override {
    // Refusing just the opens that ask for writing makes a store fail at its first section, while
    // reads still go to the memory storage.
    if (flags & storage_flag::write) return 0;
    return rule_storage_mem::open_section(path, parent, out, flags, position);
  }
};

// Takes the settings once around: from the settings file into the plug-in, out to a storage, back
// from it, and into the file again. Every step is a host command, so each one must report 1 before
// the next is worth checking.
TEST_F(DnsstoreModule, SettingsThroughTheIniFileAndTheStorage) {
  load();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the plug-in is told to read it.
  std::ofstream(folder + "host.ini") << "[DNS]\nEnabled=False\nMaxRecordsCount=4294967295\nExpireDays=12\n"
                                        "[DnsExclusion]\nads.example\nbad site\n";
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  rule_storage_mem data;
  ASSERT_EQ(send(plugin_command::store_settings, &data, 2), 1);
  rule_storage::section section = nullptr;
  ASSERT_EQ(data.open_section("dnsstore", nullptr, &section, storage_flag::read_value, nullptr), 1);
  // These starting values differ from the expected ones, so a value that get_value did not deliver
  // would fail the comparison.
  int32_t count = -5, days = 0;
  uint8_t enabled = 9;
  data.get_value("MaxRecordsCount", section, &count, 4, nullptr, storage_flag::read_value, nullptr);
  data.get_value("ExpireDays", section, &days, 4, nullptr, storage_flag::read_value, nullptr);
  data.get_value("Enabled", section, &enabled, 1, nullptr, storage_flag::read_value, nullptr);
  data.close_section(section);
  // 4294967295 is beyond the range of an int32_t, and it is stored as 0 rather than as -1.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(days, 12);
  EXPECT_EQ(enabled, 0);

  // Loaded back from the storage and written to the file in its spelling.
  ASSERT_EQ(send(plugin_command::load_settings, &data, 2), 1);
  ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
  // The file said False, so the value goes back as a word of the same kind, in lower case, and not
  // as 0 or no.
  EXPECT_EQ(ini_value("DNS", "Enabled"), "false");
  EXPECT_EQ(ini_value("DNS", "MaxRecordsCount"), "0");
  EXPECT_EQ(ini_value("DnsExclusion", "ads.example"), "<none>");  // a line, not a key

  unwritable_storage locked;
  // A storage that refuses writing must make the command return 0, so the host can tell that
  // nothing was stored.
  EXPECT_EQ(send(plugin_command::store_settings, &locked, 2), 0);
}

TEST_F(DnsstoreModule, CommandThirtyFiveOpensThePluginsOwnSheet) {
  load();
  std::vector<std::string> pages;
  // The step is set up before the command is sent, because the sheet opens and closes while that
  // command is running. Cancel is posted and not sent, so the step returns before the sheet starts
  // to close.
  dialog_steps steps({{"DNS Cache Properties", [&](HWND sheet) {
                         pages.push_back(hbtest::title_of(hbtest::page_of(sheet)));
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }}});
  // The command takes the address of a window handle, not the handle itself. A null handle means
  // the sheet has no owner window.
  HWND parent = nullptr;
  EXPECT_EQ(send(plugin_command::open_properties, &parent), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(pages, std::vector<std::string>{"General"});
}

// Each use of item 4200 flips the cache. With the host's consent the new state is stored and also
// pushed to the engine; without it the command changes nothing, which is why the file still says
// "no" after the second use.
TEST_F(DnsstoreModule, TheMenuSwitchStoresAndPushesWhenTheHostAllows) {
  host_services host(hbtest::make_temp_dir("config"));
  start(&host);
  ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
  // The settings file had no entry yet, so "yes" is both the default state and the default
  // spelling.
  EXPECT_EQ(ini_value("DNS", "Enabled"), "yes");
  uint32_t toggle = 4200;
  send(plugin_command::menu_command, &toggle);
  EXPECT_EQ(ini_value("DNS", "Enabled"), "no");
  EXPECT_NE(host_calls().find("engine_service dns_cache 0"), std::string::npos) << host_calls();
  host.settings_allowed = false;
  send(plugin_command::menu_command, &toggle);
  EXPECT_EQ(ini_value("DNS", "Enabled"), "no");
  host.settings_allowed = true;
  // The node's menu: "DNS" with the switch, checked while the cache is on,
  // and the properties item.
  const auto switch_state = [&] {
    auto* tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
    plugin_item_info info;
    // Only the menu is asked for. The handle received belongs to the caller, so it is destroyed
    // below once its text and state have been copied.
    info.mask = item_info_mask::menu;
    tree->get_item_info(tree->get_root(), &info);
    const UINT state = GetMenuState(info.menu, 4200, MF_BYCOMMAND);
    char text[64] = {};
    GetMenuStringA(info.menu, 4201, text, sizeof text, MF_BYCOMMAND);
    DestroyMenu(info.menu);
    // Joins the text of item 4201 with the state of item 4200, so that one string checks both
    // items: "&Properties... off" while the cache is off.
    return std::string(text) + ((state & MF_CHECKED) ? " on" : " off");
  };
  EXPECT_EQ(switch_state(), "&Properties... off");
  send(plugin_command::menu_command, &toggle);
  EXPECT_EQ(ini_value("DNS", "Enabled"), "yes");
  EXPECT_EQ(switch_state(), "&Properties... on");
}

// The module's application, as its own code sees it while the host is
// asked for permission from the menu switch's handler.
struct application_probe : host_services {
  using host_services::host_services;
  int32_t query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) override {
    // This is called from inside the module's own handler, so AfxGetApp gives the module's
    // application and not one of the test program. The names are copied because the pointers
    // belong to that application, and a null pointer is recorded as an empty text.
    if (CWinApp* app = AfxGetApp()) {
      app_name = app->m_pszAppName ? app->m_pszAppName : "";
      registry_key = app->m_pszRegistryKey ? app->m_pszRegistryKey : "";
      profile = app->m_pszProfileName ? app->m_pszProfileName : "";
    }
    // The real answer still comes from the base class, so the probe watches the request without
    // changing how the switch behaves.
    return host_services::query(code, input, input_size, output, output_size);
  }
  std::string app_name, registry_key, profile;
};

TEST_F(DnsstoreModule, TheApplicationKeepsItsSettingsUnderTheCompanysKey) {
  application_probe host(hbtest::make_temp_dir("config"));
  start(&host);
  uint32_t toggle = 4200;
  // The switch is used merely because its handler asks the host for permission, which is the
  // moment the probe records the names.
  send(plugin_command::menu_command, &toggle);
  EXPECT_EQ(host.app_name, "Quellor Harbelt Firewall");
  EXPECT_EQ(host.registry_key, "Quellor");
  EXPECT_EQ(host.profile, "Quellor Harbelt Firewall");
}

// A host event of the driver: category 1, code 3, the two ends, the
// detection code and byte 49.
std::array<unsigned char, 64> malformed(uint32_t detection, uint8_t byte49) {
  std::array<unsigned char, 64> event{};
  event[2] = 3;
  event[3] = 1;
  // Two addresses in written order, followed by two little-endian ports, filling bytes 20 to 31.
  // The pair 0x39, 0x30 is 0x3039, the port 12345 that appears in the report.
  const unsigned char ends[] = {10, 0, 0, 5, 192, 168, 1, 1, 0x39, 0x30, 53, 0};
  std::memcpy(event.data() + 20, ends, sizeof ends);
  std::memcpy(event.data() + 44, &detection, 4);
  event[49] = byte49;
  return event;
}

// Goes through the conditions for a report one at a time: the detection code, byte 49, the cache
// switch and finally the user's own answer. The cache is switched back on before the answer is
// tested, so that the two reasons for silence stay apart.
TEST_F(DnsstoreModule, MalformedRequestsAreReportedAndTheAnswerStoresTheChoice) {
  host_services host(hbtest::make_temp_dir("config"));
  start(&host);
  // 1911 has a heading of its own, and 7 gets the general one. Byte 49 set to 3 suppresses the
  // report, as does a detection code of 0.
  const struct {
    uint32_t detection;
    uint8_t byte49;
    const char* heading;  // nullptr: no report
  } cases[] = {{1911, 4, "Data transfer via DNS request detected"},
               {7, 4, "Malformed DNS request detected"},
               {7, 3, nullptr},
               {0, 4, nullptr}};
  for (const auto& c : cases) {
    // The host's calls pile up over the whole test, so a silent case is recognised by an unchanged
    // number of reports, not by their absence.
    const size_t before = dnstest::count_of(host_calls(), "\nreport ");
    auto event = malformed(c.detection, c.byte49);
    // The command returns 0 whether or not a report is shown, so the outcome has to be read from
    // the host's calls.
    EXPECT_EQ(send(plugin_command::host_event, event.data()), 0);
    const std::string calls = host_calls();
    if (!c.heading) {
      EXPECT_EQ(dnstest::count_of(calls, "\nreport "), before) << c.detection;
      continue;
    }
    EXPECT_NE(calls.find(std::string("\"DNS Cache Report\" \"") + c.heading +
                         "\" \"From\\tIP:10.0.0.5, port:12345\\nTo\\tIP:192.168.1.1, port:53\" "
                         "\"Malformed DNS request detected from: IP:10.0.0.5, port:12345 to: "
                         "IP:192.168.1.1, port:53\" icon yes kind 0"),
              std::string::npos)
        << calls;
  }
  // With the cache switched off nothing is shown.
  std::ofstream(folder + "host.ini") << "[DNS]\nEnabled=0\n";
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  // The flag is still set from the reports above and has to be cleared before it can show that no
  // new one came.
  host.reports.has_report = false;
  auto off = malformed(7, 4);
  EXPECT_EQ(send(plugin_command::host_event, off.data()), 0);
  EXPECT_FALSE(host.reports.has_report);
  std::ofstream(folder + "host.ini") << "[DNS]\nEnabled=1\n";
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);

  // The start named the reports' source in the host's settings file
  // beside this program.
  char program[MAX_PATH] = {};
  // A null module means the running program, here the test itself, so the settings file looked at
  // is the one in the test program's folder.
  GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string host_ini = (fs::path(program).parent_path() / "harbelt.ini").string();
  const char* key = "{7A3E5C41-2D4B-4E61-8F07-3C951A6E42D8}";
  char title[64] = {};
  GetPrivateProfileStringA("EventReportFrom", key, "", title, sizeof title, host_ini.c_str());
  EXPECT_STREQ(title, "DNS Cache Report");
  // A null value deletes the key. Were it left in place, a later run would find the title even if
  // the plug-in had not written it.
  WritePrivateProfileStringA("EventReportFrom", key, nullptr, host_ini.c_str());

  // The user's "do not alert again": the choice is stored, and no further
  // report comes.
  report_answer_record answer;
  // The cookie of the last report ties this answer to it, as a host would return it, and the value
  // 0 is the choice of no further alerts.
  answer.cookie = host.reports.cookie;
  answer.source = dnsstore_report_source_id;
  answer.value = 0;
  send(plugin_command::store_ini_settings, ini.data());
  host.reports.has_report = false;
  // The answer arrives under the report service's own command set, so it goes to the plug-in
  // directly and not through send.
  plugin->command(report_service_id, 0, &answer, 0);
  ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
  EXPECT_EQ(ini_value("DNS", "NotifyInvalidDns"), "no");
  // The same event was reported earlier while the cache was on, so the stored answer is what keeps
  // it silent now.
  auto event = malformed(7, 4);
  send(plugin_command::host_event, event.data());
  EXPECT_FALSE(host.reports.has_report);
}

}  // namespace
