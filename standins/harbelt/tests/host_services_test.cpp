// The host's services in process: its queries, its registry of services,
// the rule service's recordings and the configuration kept across runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"
#include "host_record.h"
#include "host_services.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/host_services.h"

namespace {

// Drives a host_services object directly, as a plug-in would through its interfaces, and checks
// both what each call returns and the line it leaves in the call log. Each test builds its host on
// a temporary folder, makes its calls and, where the log matters, compares the lines added since
// the last look. The fixture keeps the offset reached in the log, so the log has to be read right
// after the calls under test. The later tests write a configuration with one host and read it back
// with another, through the helpers fill and text_value.
class HostServices : public ::testing::Test {
 protected:
  // The lines of the call log written since the last look.
  std::vector<std::string> new_calls() {
    // The whole file is read again at each look and only the part past the saved offset is split.
    // The log lies under the root directory, not in a test's own folder, so a test's first look
    // matches only if nothing earlier is in the log.
    const std::string text =
        hbtest::read_file(hbtest::root_dir() + "/" + hb::host::harbelt_call_log);
    std::vector<std::string> lines;
    size_t at = seen;
    // Only lines ended by a newline are taken. A line still without one is left, and since the
    // offset then stays at its start, the next look returns it whole.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    seen = at;
    return lines;
  }
  size_t seen = 0;
};

TEST_F(HostServices, QueriesAnswerAndAreRecorded) {
  host_services host(hbtest::make_temp_dir());
  // The window handle is logged in decimal, so 0x1234 here appears as 4660 in the expected line.
  host.main_window = HbU32ToHwnd(0x1234);
  const char* address = "http://example.invalid/help";
  // The structure carries the address as an integer, not as a copy of the text, so the string has
  // to stay alive while the query runs.
  const host_query_input open_input{0, reinterpret_cast<uintptr_t>(address), 0};
  struct query_case {
    const char* what;
    // Runs just before its query. The cases share one host, so their order counts: once
    // settings_allowed is false it stays false for the cases after it.
    std::function<void()> before;
    int code;
    const void* input;
    uint32_t input_size;
    bool with_output;
    int32_t result;
    uint32_t answer;  // the 4-byte output when there is one
    std::string recorded;
  } const cases[] = {
      {"may change settings", [] {}, host_query::may_change_settings, nullptr, 0, true, 1, 1,
       "query 5 -> 1"},
      {"settings locked", [&] { host.settings_allowed = false; }, host_query::may_change_settings,
       nullptr, 0, true, 1, 0, "query 5 -> 0"},
      {"parent window", [] {}, host_query::parent_window, nullptr, 0, true, 1, 0x1234,
       "query 21 -> 4660"},
      {"columns changed", [] {}, host_query::columns_changed, nullptr, 0, false, 0, 0, "query 23"},
      {"open an address", [] {}, host_query::open_help_link, &open_input, sizeof open_input, false,
       0, 0, std::string("query 20 open address: ") + address},
      {"unknown", [] {}, 77, nullptr, 0, false, -1, 0, "query 77 (unknown)"},
  };
  for (const query_case& c : cases) {
    c.before();
    // Starts as a value no case expects, so an expected 0, as with locked settings, passes only if
    // the host really wrote it.
    uint32_t answer = 0xFFFFFFFF;
    EXPECT_EQ(host.query(c.code, c.input, c.input_size, c.with_output ? &answer : nullptr,
                         c.with_output ? 4 : 0),
              c.result)
        << c.what;
    if (c.with_output) {
      EXPECT_EQ(answer, c.answer) << c.what;
    }
    // Comparing with a one-element list also proves that a query writes exactly one line, and it
    // moves the offset on for the next case.
    EXPECT_EQ(new_calls(), std::vector<std::string>{c.recorded}) << c.what;
  }
  EXPECT_EQ(host.opened_addresses, std::vector<std::string>{address});
  // The query is a known one, but without an output buffer it fails with the same -1 as an unknown
  // code.
  EXPECT_EQ(host.query(host_query::may_change_settings, nullptr, 0, nullptr, 0),
            -1);  // no room for the answer
}

TEST_F(HostServices, QueryTwentyWithAProgramStartsIt) {
  host_services host(hbtest::make_temp_dir());
  // A manual-reset event, not yet set, created under its name before the program starts so that it
  // exists when the program looks for it. Once set it stays set, so a signal that comes before the
  // wait is not lost.
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, "harbelt_test_started");
  const std::string program = hbtest::test_dir() + "/engine_started_helper";
  const std::string written = hbtest::make_temp_dir() + "/line.txt";
  // The plug-in gives the arguments alone; the program's path leads its line.
  const std::string line = "harbelt_test_started " + written + " /entry:\"Attachments\"";
  // The record holds bare pointers into the two strings, which therefore have to outlive the
  // query.
  const process_start_record record{program.c_str(), line.c_str(), 0};
  ASSERT_EQ(host.query(host_query::start_program, &record, sizeof record, nullptr, 0), 0);
  // The file is read only after this wait, so the helper has to finish writing before it sets the
  // event. The limit is 60000 milliseconds, which keeps a failed start from hanging the test.
  ASSERT_EQ(WaitForSingleObject(started, 60000), WAIT_OBJECT_0);
  CloseHandle(started);
  // The quotes around Attachments are gone because the line was split into arguments on the way to
  // the program. The log line checked next keeps them, as it records the line just as it was
  // given.
  EXPECT_EQ(hbtest::read_file(written), program + " harbelt_test_started " + written + " /entry:Attachments");
  EXPECT_EQ(new_calls(), std::vector<std::string>{"query 20 start \"" + program + "\" \"" + line +
                                                  "\" -> started"});
  EXPECT_TRUE(host.opened_addresses.empty());
}

TEST_F(HostServices, SiteNamesComeInTheOrderFirstSeen) {
  host_services host(hbtest::make_temp_dir());
  // The service exists but is asked for an interface it does not offer, which gives null and not a
  // pointer of the wrong type.
  EXPECT_EQ(host.get_plugin(site_names_service_id, config_interface_id), nullptr);
  auto* names = static_cast<host_site_names*>(host.get_plugin(site_names_service_id, site_names_interface_id));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->first(), nullptr);
  // Four names go in and two come out: NEWS.example equals the first name but for its case, and
  // the empty name is not kept.
  for (const char* name : {"news.example", "shop.example", "NEWS.example", ""}) host.site_names.add(name);
  std::vector<std::string> walked;
  // The walk uses opaque positions: first gives null for an empty list, and next gives null after
  // the last name, which ends the loop.
  for (void* at = names->first(); at; at = names->next(at)) walked.push_back(names->text(at));
  EXPECT_EQ(walked, (std::vector<std::string>{"news.example", "shop.example"}));
  // The address of a local variable stands for a position the list never handed out; both calls
  // have to answer null for it.
  int foreign = 0;
  EXPECT_EQ(names->text(&foreign), nullptr);
  EXPECT_EQ(names->next(&foreign), nullptr);
}

TEST_F(HostServices, ServicesAreFoundByIdentifierAndInterface) {
  host_services host(hbtest::make_temp_dir());
  struct service_case {
    GUID service, interface;
    // The casts in the table pick the interface's own base within the service object before the
    // address becomes a void pointer. Without them the comparison could use a different address
    // when the object has several bases.
    void* expected;
    std::string recorded;
  } const cases[] = {
      {config_service_id, config_interface_id, static_cast<host_config_service*>(&host.config),
       "get_plugin configuration service {6c1e2a51-3b7d-4f15-9a1c-520e8d4417a1} -> found"},
      {config_service_id, engine_service_interface_id, nullptr,
       "get_plugin configuration service {6c1e2a61-3b7d-4f15-9a1c-520e8d4417a1} -> null"},
      {engine_service_id, engine_service_interface_id, static_cast<engine_service*>(&host.rules),
       "get_plugin engine_service {6c1e2a61-3b7d-4f15-9a1c-520e8d4417a1} -> found"},
      {engine_plugin_id, IID_harbelt_data2, nullptr,
       "get_plugin {3f9d2c10-8a4e-4b7a-b152-6e0c913d2758} {6d1c0a42-3b5e-4f0a-9c21-4e7a1052b301} "
       "-> null"},
  };
  // A service the host knows is logged by name and another by its identifier, while the interface
  // is always given as an identifier. A failed lookup is logged too, with null at the end.
  for (const service_case& c : cases) {
    EXPECT_EQ(host.get_plugin(c.service, c.interface), c.expected) << c.recorded;
    EXPECT_EQ(new_calls(), std::vector<std::string>{c.recorded});
  }
  EXPECT_EQ(host.get_plugin(notification_service_id, notification_interface_id),
            static_cast<host_notification_service*>(&host.alerts));
}

// Slot 1 answers the registry's loaded plug-ins, without a reference.
TEST_F(HostServices, LoadedPluginsAreFoundByTheirIdentifier) {
  host_services host(hbtest::make_temp_dir());
  // A plug-in that only counts its references. The count starts at 1 for the test's own hold, and
  // release deletes nothing, as the object lives on the stack.
  struct counted : harbelt_plugin {
    ULONG add_ref() override { return ++count; }
    ULONG release() override { return --count; }
    int command(const GUID&, int, void*, int) override { return 0; }
    void* query_interface(const GUID&) override { return nullptr; }
    ULONG count = 1;
  } plugin;
  host.add_plugin(attachguard_plugin_id, &plugin);
  // The lookups go through the harbelt_core base, the interface that plug-ins see.
  harbelt_core& core = host;
  EXPECT_EQ(core.get_loaded_plugin(attachguard_plugin_id), &plugin);
  EXPECT_EQ(core.get_loaded_plugin(contentguard_plugin_id), nullptr);
  // The plug-in is declared after the host and so is destroyed before it; removing it first means
  // the registry no longer answers with its pointer.
  host.remove_plugin(attachguard_plugin_id);
  EXPECT_EQ(core.get_loaded_plugin(attachguard_plugin_id), nullptr);
  // Still 1 after adding, finding and removing, so no reference is left over from any of these
  // steps. A caller of the lookup must not release what it gets.
  EXPECT_EQ(plugin.count, 1u);
  EXPECT_EQ(new_calls(), (std::vector<std::string>{
                             "get_loaded_plugin {7a3e5c10-2d4b-4e61-8f07-3c951a6e42d8} -> found",
                             "get_loaded_plugin {7a3e5c20-2d4b-4e61-8f07-3c951a6e42d8} -> null",
                             "get_loaded_plugin {7a3e5c10-2d4b-4e61-8f07-3c951a6e42d8} -> null"}));
}

TEST_F(HostServices, NotificationsOfEveryCommandSetAreRecorded) {
  host_services host(hbtest::make_temp_dir());
  int closed = 0;
  // Of the two notifications below exactly one has to run this callback, so the count ends at 1,
  // although both are logged.
  host.on_logs_closed = [&] { ++closed; };
  const uint32_t value = 5;
  host.notify(plugin_command_set, 38, nullptr, 0);
  host.notify(engine_plugin_id, 10001, &value, sizeof value);
  EXPECT_EQ(closed, 1);
  // The data itself is not logged, only whether there was a pointer and the size passed: null with
  // 0, then data with the 4 bytes of the integer.
  EXPECT_EQ(new_calls(), (std::vector<std::string>{
                             "notify {6d1c0a70-3b5e-4f0a-9c21-4e7a1052b301} 38 null 0",
                             "notify {3f9d2c10-8a4e-4b7a-b152-6e0c913d2758} 10001 data 4"}));
}

TEST_F(HostServices, TheRuleServiceRecordsWhatItGets) {
  host_services host(hbtest::make_temp_dir());
  engine_service& rules = host.rules;
  // The size passed decides how much is logged, not the array: all three bytes give 0102ab, while
  // the answer case passes 2 and gives 0102.
  const uint8_t record[] = {1, 2, 0xAB};
  const uint8_t answer_record[12] = {7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // Records are journaled whole, however long.
  std::vector<uint8_t> long_record(40);
  // The bytes run from 0 to 39, so the expected text runs from 00 to 27 in hexadecimal, 80 digits
  // in all.
  for (size_t i = 0; i < long_record.size(); ++i) long_record[i] = static_cast<uint8_t>(i);
  std::string long_hex;
  for (uint8_t b : long_record) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b);
    long_hex += hex;
  }
  // The third field is the day of the week, which SystemTimeToFileTime ignores; the time is 15
  // March 2024, 12:30:45.
  SYSTEMTIME noon{2024, 3, 0, 15, 12, 30, 45, 0};
  FILETIME at{};
  ASSERT_TRUE(SystemTimeToFileTime(&noon, &at));
  // The expected date comes from the system's own conversion, in days since 30 December 1899 with
  // the time of day as a fraction, here about 45366.521354.
  double expected = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&noon, &expected));
  struct rule_case {
    std::function<void()> call;
    std::string recorded;
  } const cases[] = {
      {[&] { EXPECT_EQ(rules.set_dns_cache(1), 1); }, "engine_service dns_cache 1"},
      {[&] { EXPECT_EQ(rules.add_banner_size(468, 60), 1); }, "engine_service banner_size 468 60"},
      {[&] { EXPECT_EQ(rules.add_keyword("adserver"), 1); }, "engine_service keyword \"adserver\""},
      {[&] { EXPECT_EQ(rules.send_record(6, 22, record, sizeof record, 0, 0, 0), 1); },
       "engine_service send_record 6 22 3 0102ab"},
      {[&] { EXPECT_EQ(rules.send_record(6, 22, long_record.data(), 40, 0, 0, 0), 1); },
       "engine_service send_record 6 22 40 " + long_hex},
      {[&] { EXPECT_EQ(rules.answer(2128, record, 2, 0, 0, 0), 1); },
       "engine_service answer 2128 2 0102"},
      // The same request answered twice: the second is marked.
      {[&] { EXPECT_EQ(rules.answer(2128, answer_record, 12, 0, 0, 0), 1); },
       "engine_service answer 2128 12 070000000100000001000000"},
      {[&] { EXPECT_EQ(rules.answer(2128, answer_record, 12, 0, 0, 0), 1); },
       "engine_service answer 2128 12 070000000100000001000000 (second answer)"},
      {[&] { EXPECT_DOUBLE_EQ(rules.time_to_date(at.dwLowDateTime, at.dwHighDateTime), expected); },
       "engine_service time " + std::to_string(at.dwLowDateTime) + " " +
           std::to_string(at.dwHighDateTime) + " -> " +
           [&] {
             // The log gives the date with six decimals, so the expected text is made with the
             // same format; the return value itself is compared at full precision.
             char text[32];
             std::snprintf(text, sizeof text, "%.6f", expected);
             return std::string(text);
           }()},
  };
  // Order matters here: the mark for a second answer depends on the case before it. The earlier
  // two-byte answer with the same number 2128 does not cause the mark, so the number alone does
  // not decide it.
  for (const rule_case& c : cases) {
    c.call();
    EXPECT_EQ(new_calls(), std::vector<std::string>{c.recorded});
  }
  EXPECT_EQ(rules.slot0(), 0);
  EXPECT_EQ(rules.slot19(), 0);
}

// What a plug-in's settings object writes: sections, repeated names, values
// of every size.
void fill(rule_storage& storage, const char* marker) {
  // A failed ASSERT leaves only this function. The calling test is marked as failed but goes on
  // with a storage that is partly filled.
  rule_storage::section rules_section = nullptr;
  ASSERT_EQ(storage.open_section("Rules", nullptr, &rules_section, storage_flag::open_for_writing,
                                 nullptr),
            1);
  // Both sections are named Rule. The add_section flag makes a new one each time, where opening by
  // name would lead back to the first.
  for (const char* name : {"first", "second"}) {
    rule_storage::section rule = nullptr;
    ASSERT_EQ(
        storage.open_section("Rule", rules_section, &rule, storage_flag::add_section, nullptr), 1);
    // The size counts the closing null, so "first" is stored as 6 bytes.
    ASSERT_EQ(storage.set_value("Name", rule, name, static_cast<unsigned>(std::strlen(name) + 1),
                                storage_flag::write_value | storage_flag::create),
              1);
    storage.close_section(rule);
  }
  storage.close_section(rules_section);
  const uint32_t number = 42;
  // With no parent section the path starts at the root, and the backslash separates section from
  // value. General was not opened beforehand; the create flag covers that.
  ASSERT_EQ(storage.set_value("General\\Number", nullptr, &number, sizeof number,
                              storage_flag::write_value | storage_flag::create),
            1);
  ASSERT_EQ(storage.set_value("General\\Marker", nullptr, marker,
                              static_cast<unsigned>(std::strlen(marker) + 1),
                              storage_flag::write_value | storage_flag::create),
            1);
  // A value of no bytes still exists: reading it later succeeds with size 0, unlike a missing
  // name.
  ASSERT_EQ(storage.set_value("General\\Empty", nullptr, nullptr, 0,
                              storage_flag::write_value | storage_flag::create),
            1);
}

std::string text_value(rule_storage& storage, const char* path,
                       rule_storage::section in = nullptr) {
  char text[64] = {};
  unsigned size = 0;
  if (!storage.get_value(path, in, text, sizeof text - 1, &size, storage_flag::read_value, nullptr))
    return "<none>";
  return text;
}

TEST_F(HostServices, TheConfigurationOfBothKindsIsKeptAcrossRuns) {
  const std::string folder = hbtest::make_temp_dir();
  {
    // The inner block destroys this host before the next one opens the folder, so what the second
    // host knows can only come from the saved files.
    host_services first(folder);
    fill(*first.config.configuration(), "kind 0");
    fill(*first.config.second_configuration(), "kind 1");
    ASSERT_TRUE(first.config.save());
  }
  host_services second(folder);
  // Both kinds hold the same names and differ only in the marker, which would show if one were
  // saved or loaded in place of the other.
  const struct {
    rule_storage* storage;
    const char* marker;
  } kinds[] = {{second.config.configuration(), "kind 0"},
               {second.config.second_configuration(), "kind 1"}};
  for (const auto& kind : kinds) {
    rule_storage& storage = *kind.storage;
    EXPECT_EQ(text_value(storage, "General\\Marker"), kind.marker);
    uint32_t number = 0;
    unsigned size = 0;
    EXPECT_EQ(storage.get_value("General\\Number", nullptr, &number, sizeof number, &size,
                                storage_flag::read_value, nullptr),
              1);
    EXPECT_EQ(number, 42u);
    EXPECT_EQ(storage.get_value("General\\Empty", nullptr, nullptr, 0, &size,
                                storage_flag::read_value, nullptr),
              1);
    EXPECT_EQ(size, 0u);
    // The repeated sections in their order.
    rule_storage::section rules_section = nullptr;
    ASSERT_EQ(
        storage.open_section("Rules", nullptr, &rules_section, storage_flag::read_value, nullptr),
        1);
    std::vector<std::string> names;
    // Enumeration starts at -1, before the first section. Each open_section call moves the
    // position on and returns 0 when no further Rule is left, which ends the loop.
    rule_storage::cursor position = -1;
    for (rule_storage::section rule = nullptr; storage.open_section(
             "Rule", rules_section, &rule, storage_flag::enumerate_sections, &position);) {
      names.push_back(text_value(storage, "Name", rule));
      storage.close_section(rule);
    }
    storage.close_section(rules_section);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"})) << kind.marker;
  }
}

// --default-config: slots 4 and 5 answer the file's configuration.
TEST_F(HostServices, TheDefaultConfigurationComesFromItsFile) {
  const std::string folder = hbtest::make_temp_dir();
  {
    host_services first(folder);
    // A new folder has nothing saved for kind 0; only save changes the answer. The file of this
    // kind is harbelt_config0.dat, loaded by name further down.
    EXPECT_FALSE(first.config.has_saved(0));
    fill(*first.config.configuration(), "default");
    ASSERT_TRUE(first.config.save());
    EXPECT_TRUE(first.config.has_saved(0));
  }
  // This host has a folder of its own, so the marker read at the end can only have come from the
  // file given to load_default.
  host_services host(hbtest::make_temp_dir());
  host_config_service& service = host.config;
  EXPECT_EQ(service.has_default_configuration(), 0);
  EXPECT_EQ(service.default_configuration(), nullptr);
  // A failed load leaves the service as it was, still answering that there is no default.
  EXPECT_FALSE(host.config.load_default(folder + "/missing.dat"));
  EXPECT_EQ(service.has_default_configuration(), 0);
  ASSERT_TRUE(host.config.load_default(folder + "/harbelt_config0.dat"));
  EXPECT_EQ(service.has_default_configuration(), 1);
  ASSERT_NE(service.default_configuration(), nullptr);
  EXPECT_EQ(text_value(*service.default_configuration(), "General\\Marker"), "default");
}

TEST_F(HostServices, ADamagedConfigurationFileGivesAnEmptyConfiguration) {
  const std::string folder = hbtest::make_temp_dir();
  {
    host_services first(folder);
    fill(*first.config.configuration(), "kind 0");
    ASSERT_TRUE(first.config.save());
  }
  const std::string path = folder + "/harbelt_config0.dat";
  const std::string whole = hbtest::read_file(path);
  // Makes sure the cuts below stay inside the file: substr throws when its start lies past the
  // end, and a nearly empty file would prove little.
  ASSERT_GT(whole.size(), 20u);
  // Three kinds of damage: the last 3 bytes cut off, the first 7 bytes replaced at the same
  // length, and 5 extra bytes added after an otherwise intact file.
  for (const std::string& damaged : {whole.substr(0, whole.size() - 3),
                                     "XXXXXX\n" + whole.substr(7), whole + "V\xff\xff\xff\xff"}) {
    // Each version is made from the intact bytes, so the damages do not add up, and a new host
    // reads each one.
    ASSERT_TRUE(hbtest::write_file(path, damaged));
    host_services again(folder);
    // Even with extra bytes at the end, where the original content is all still there, nothing is
    // kept: a file is taken whole or not at all.
    EXPECT_EQ(text_value(*again.config.configuration(), "General\\Marker"), "<none>");
  }
}

}  // namespace
