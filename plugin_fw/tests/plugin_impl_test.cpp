// Tests of the default plug-in object: reference count and the base command
// table, settings codes against a host's configuration service and without
// a host.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "interfaces/host_services.h"
#include "interfaces/serializable_object.h"
#include "plugin_fw/module/harbelt_plugin_impl.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

// Sends command codes to a small plug-in built on harbelt_plugin_impl and checks the answer and
// the side effects. The plug-in counts its init and event calls and offers fake_settings through
// query_interface. Attaching a fake_host gives it a configuration service, from which the settings
// codes take their storage; without a host the storage can come in as the command's data. The
// settings remember the storage they were given, which shows the route taken apart from the answer
// returned.
constexpr GUID kPluginId = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kOtherSet = {0x99, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Settings that remember which storage they saw and answer as told.
struct fake_settings : serializable_object {
  void reset() override {}
  bool assign(const serializable_object*) override { return true; }
  int differs(const serializable_object*) const override { return 0; }
  bool load(rule_storage* storage, rule_storage::section) override {
    // Noted before answering, so a failing load still shows which storage was reached.
    loaded_from = storage;
    return answer;
  }
  bool store(rule_storage* storage, rule_storage::section) const override {
    stored_into = storage;
    return answer;
  }
  bool answer = true;
  rule_storage* loaded_from = nullptr;
  // Mutable because store is const but still has to leave its record.
  mutable rule_storage* stored_into = nullptr;
};

// Both pointers start null, which gives a service that has no configuration to offer.
struct fake_service : host_config_service {
  rule_storage* configuration() override { return first; }
  rule_storage* second_configuration() override { return second; }
  rule_storage* first = nullptr;
  rule_storage* second = nullptr;
};

struct fake_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    // Both the service id and the interface id must match, as a plug-in asking for something else
    // must get null.
    return id == config_service_id && iid == config_interface_id ? service : nullptr;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }
  host_config_service* service = nullptr;
};

class plugin : public harbelt_plugin_impl {
 public:
  explicit plugin(int* deleted = nullptr) : deleted(deleted) {}
  const GUID* get_id() override { return &kPluginId; }
  void* query_interface(const GUID& id) override {
    // The pointer leaves as void*, so it is first converted to the exact base type that the
    // receiver will cast it back to.
    return id == IID_harbelt_plugin_storage && has_settings ? static_cast<serializable_object*>(&settings) : nullptr;
  }
  bool init() override { return ++inits, true; }
  void on_event(host_event_record*) override { ++events; }
  ~plugin() override {
    if (deleted) ++*deleted;
  }
  fake_settings settings;
  bool has_settings = true;
  int inits = 0, events = 0;
  int* deleted;
};

// Holds the one reference a new plug-in starts with. Releasing it deletes the object, so a test
// must not release it as well.
struct owned {
  plugin* operator->() { return object; }
  ~owned() { object->release(); }
  plugin* object = new plugin;
};

TEST(plugin_impl, counts_references_and_deletes_at_zero) {
  int deleted = 0;
  auto* object = new plugin(&deleted);
  // The answer 2 shows that a new object already counts one reference.
  EXPECT_EQ(object->add_ref(), 2u);
  EXPECT_EQ(object->release(), 1u);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(object->release(), 0u);
  EXPECT_EQ(deleted, 1);
}

TEST(plugin_impl, answers_only_its_command_set_and_known_codes) {
  owned p;
  // A known code under a foreign command set is refused, so the set is checked as well as the
  // code.
  EXPECT_EQ(p->command(kOtherSet, plugin_command::start, nullptr, 0), 0);
  EXPECT_EQ(p->command(plugin_command_set, 42, nullptr, 0), 0);
  // Start succeeds with no host attached.
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::start, nullptr, 0), 1);
  fake_host host;
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::attach, &host, 0), 1);
  EXPECT_EQ(p->get_host(), &host);
  EXPECT_EQ(p->inits, 1);
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::detach, nullptr, 0), 1);
  EXPECT_EQ(p->get_host(), nullptr);
}

TEST(plugin_impl, id_code_writes_exactly_sixteen_bytes) {
  owned p;
  std::array<unsigned char, 20> buffer;
  // The filler makes a write past the 16 bytes of the id visible in the last four.
  buffer.fill(0xee);
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::get_plugin_id, buffer.data(), 0), 1);
  EXPECT_EQ(std::memcmp(buffer.data(), &kPluginId, 16), 0);
  for (size_t i = 16; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xee) << i;
}

TEST(plugin_impl, info_code_fills_the_version_only_when_asked) {
  owned p;
  plugin_info_record info;
  // 7 is a marker: it must survive while the mask does not ask for the value, though the command
  // still answers 1.
  info.value = 7;
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::get_plugin_info, &info, 0), 1);
  EXPECT_EQ(info.value, 7u);
  info.mask = plugin_info_mask::value;
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::get_plugin_info, &info, 0), 1);
  EXPECT_EQ(info.value, 25u);
}

TEST(plugin_impl, codes_reading_data_answer_zero_for_null_data) {
  owned p;
  for (int code : {plugin_command::host_event, plugin_command::get_plugin_id, plugin_command::get_plugin_info})
    EXPECT_EQ(p->command(plugin_command_set, code, nullptr, 0), 0) << code;
  // The null event was turned away before on_event was called.
  EXPECT_EQ(p->events, 0);
}

// The settings codes: which storage the settings see, and the answer.
struct settings_case {
  bool with_host;
  bool with_service;
  // With a host, kind 0 names the first configuration and 1 the second. Without a host, kind 2
  // takes the storage from the data.
  int kind;
  bool storage_answers;
  int expected;
  int storage;  // 0 none, 1 the first configuration, 2 the second, 3 the data
};

class settings_codes : public testing::TestWithParam<settings_case> {};

TEST_P(settings_codes, load_and_store_reach_the_storage_the_kind_names) {
  const settings_case& c = GetParam();
  rule_storage_mem first, second, in_data;
  fake_service service;
  service.first = &first;
  service.second = &second;
  fake_host host;
  host.service = c.with_service ? &service : nullptr;
  // Turns the case's storage number into the pointer expected; index 0 stands for settings that
  // were never called.
  rule_storage* storages[] = {nullptr, &first, &second, &in_data};
  for (int code : {plugin_command::load_settings, plugin_command::store_settings}) {
    // A new plug-in for each code, so both records start null.
    owned p;
    if (c.with_host) p->command(plugin_command_set, plugin_command::attach, &host, 0);
    p->settings.answer = c.storage_answers;
    // The data is passed in every case, which shows that it is ignored when a host is attached,
    // even for kind 2.
    EXPECT_EQ(p->command(plugin_command_set, code, &in_data, c.kind), c.expected) << code;
    rule_storage* seen = code == plugin_command::load_settings ? p->settings.loaded_from : p->settings.stored_into;
    EXPECT_EQ(seen, storages[c.storage]) << code;
  }
}

// Read as host, service, kind, storage's answer, expected result and storage seen. For example,
// true, true, 1 reaches the second configuration and answers 1, while true, false, 0 has no
// service to ask and answers 0 without calling the settings.
INSTANTIATE_TEST_SUITE_P(kinds, settings_codes,
                         testing::Values(settings_case{true, true, 0, true, 1, 1},
                                         settings_case{true, true, 1, true, 1, 2},
                                         settings_case{true, true, 2, true, 0, 0},
                                         settings_case{true, false, 0, true, 0, 0},
                                         settings_case{false, false, 2, true, 1, 3},
                                         settings_case{false, false, 0, true, 0, 0},
                                         // the storage's own failure is the answer
                                         settings_case{true, true, 0, false, 0, 1},
                                         settings_case{false, false, 2, false, 0, 3}));

// Removes one needed part at a time: the settings object, the data that should be the storage, and
// the host's configuration.
TEST(plugin_impl, settings_codes_need_a_settings_object_and_a_configuration) {
  owned p;
  p->has_settings = false;
  rule_storage_mem storage;
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::store_settings, &storage, 2), 0);
  p->has_settings = true;
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::store_settings, nullptr, 2), 0);
  fake_service empty;
  fake_host host;
  host.service = &empty;
  p->command(plugin_command_set, plugin_command::attach, &host, 0);
  // settings.answer is still true, so this 0 comes from the command table and not from the
  // settings.
  EXPECT_EQ(p->command(plugin_command_set, plugin_command::load_settings, nullptr, 0), 0);
  EXPECT_EQ(p->settings.loaded_from, nullptr);
}

}  // namespace
