// Tests of the standard plug-in base: the command table of a plug-in that
// overrides nothing, settings codes by kind with and without a host, the ini
// path of codes 16 and 17, the services fetched at start and the host's
// settings-change answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harbelt_std_plugin_impl.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/serializable_object.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

constexpr GUID kPluginId = {0x51a0c0de, 0x77, 0x4abc, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from the plug-in's command set, to show that a known code under a foreign set is not
// carried out.
constexpr GUID kOtherSet = {0x99, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Remembers which storage it was given and returns a preset answer. A test can thus tell settings
// that were called and failed from settings that were never called, though both give 0.
struct fake_settings : serializable_object {
  void reset() override {}
  bool assign(const serializable_object*) override { return true; }
  int differs(const serializable_object*) const override { return 0; }
  bool load(rule_storage* storage, rule_storage::section) override {
    loaded_from = storage;
    return answer;
  }
  bool store(rule_storage* storage, rule_storage::section) const override {
    stored_into = storage;
    return answer;
  }
  bool answer = true;
  rule_storage* loaded_from = nullptr;
  // Mutable because store() is const but still has to record its argument.
  mutable rule_storage* stored_into = nullptr;
};

// Hands out two separate storages, so comparing addresses shows which of them a kind selected.
struct fake_config : host_config_service {
  rule_storage* configuration() override { return &first; }
  rule_storage* second_configuration() override { return &second; }
  rule_storage_mem first, second;
};

struct fake_rules : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int, int, const void*, uint32_t, int, int, int) override { return 0; }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
};

// Stands in for the host. A service is returned only when both its id and its interface id match,
// so a lookup with a wrong pair shows up as null.
struct fake_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    if (id == config_service_id && iid == config_interface_id) return &config;
    if (id == engine_service_id && iid == engine_service_interface_id) return &rules;
    if (id == engine_plugin_id && iid == IID_harbelt_data2) return data_engine;
    return nullptr;
  }
  // Counts each call, even those it does not answer. Output is written only for the
  // settings-change query, with an answer of 0 or more and room for four bytes; otherwise the
  // caller's preset stays untouched.
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    ++queries;
    if (code != host_query::may_change_settings || answer < 0 || size < 4) return 0;
    std::memcpy(output, &answer, 4);
    return 1;
  }
  fake_config config;
  fake_rules rules;
  // A made-up address that is only stored and compared; it must never be dereferenced.
  harbelt_data2* data_engine = reinterpret_cast<harbelt_data2*>(0x1234);
  int32_t answer = -1;  // -1: query 5 left unanswered
  int queries = 0;
};

// Overrides nothing but its identity (and answers settings when asked to).
class bare_plugin : public harbelt_std_plugin_impl {
 public:
  const GUID* get_id() override { return &kPluginId; }
  void* query_interface(const GUID& id) override {
    // The cast to serializable_object comes before the conversion to void*, since the receiver can
    // only cast back to that same type.
    return id == IID_harbelt_plugin_storage && has_settings ? static_cast<serializable_object*>(&settings) : nullptr;
  }
  fake_settings settings;
  bool has_settings = false;
};

// Ends the plug-in's life through release() when the scope closes, also after a failed ASSERT, so
// the tests need no cleanup of their own.
struct owned {
  bare_plugin* operator->() { return object; }
  ~owned() { object->release(); }
  bare_plugin* object = new bare_plugin;
};

TEST(std_plugin, answers_every_code_by_its_table_when_nothing_is_overridden) {
  owned plugin;
  fake_host host;
  ASSERT_EQ(plugin->command(plugin_command_set, plugin_command::attach, &host, 0), 1);
  int value = 7;
  GUID id{};
  char short_name[16] = {}, title[16] = {};
  plugin_info_record info(short_name, sizeof short_name, title, sizeof title);
  host_event_record event;
  // Each row gives a code, its data and the expected result. Codes 4, 16-19, 22, 32, 33 and 35
  // reach this base's default steps and answer 0; the others show what the default object answers.
  // All rows run in order on one object, so the effect of one code carries over to the next.
  const struct {
    int code;
    void* data;
    int result;
  } cases[] = {
      {4, &value, 0},       {16, nullptr, 0},     {17, nullptr, 0}, {18, nullptr, 0}, {19, nullptr, 0},
      {22, nullptr, 0},     {32, &value, 0},      {33, nullptr, 0}, {35, &value, 0},  {3, nullptr, 1},
      {5, nullptr, 1},      {20, &event, 1},      {36, &id, 1},     {37, &info, 1},   {6, nullptr, 1},
      {2, nullptr, 0},      {1000, nullptr, 0},   {1, nullptr, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(plugin->command(plugin_command_set, c.code, c.data, 0), c.result) << c.code;
  // The table compares return values only; this checks that code 36 also wrote the identity
  // through its pointer.
  EXPECT_EQ(id, kPluginId);
  EXPECT_EQ(info.value, 25u);
  // The start code is known, so the 0 comes from the foreign command set alone.
  EXPECT_EQ(plugin->command(kOtherSet, plugin_command::start, nullptr, 0), 0);
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::attach, nullptr, 0), 1);
}

// Codes 96 and 97 answer the settings' own result; the kind names the
// host's storage, or with no host the storage handed over (kind 2).
TEST(std_plugin, settings_codes_choose_their_storage_by_kind) {
  // The host is declared outside the loops so that it outlives each plug-in attached to it and
  // keeps its storage addresses the same for the whole table.
  fake_host host;
  rule_storage_mem handed;
  // A null expected storage means the settings must not be called at all, as for kind 2 with a
  // host or kind 0 without one. Rows with a storage and result 0 are those where the settings were
  // called and themselves answered 0.
  const struct {
    bool attached;
    int kind;
    bool settings_answer;
    int result;
    rule_storage* expected;
  } cases[] = {
      {true, 0, true, 1, &host.config.first},   {true, 1, true, 1, &host.config.second},
      {true, 2, true, 0, nullptr},              {true, 0, false, 0, &host.config.first},
      {false, 2, true, 1, &handed},             {false, 0, true, 0, nullptr},
      {false, 2, false, 0, &handed},
  };
  for (int code : {plugin_command::load_settings, plugin_command::store_settings}) {
    for (const auto& c : cases) {
      // A new plug-in for each row starts with both recorded pointers null, so no storage is left
      // over from the row before.
      owned plugin;
      plugin->has_settings = true;
      plugin->settings.answer = c.settings_answer;
      if (c.attached) plugin->command(plugin_command_set, plugin_command::attach, &host, 0);
      EXPECT_EQ(plugin->command(plugin_command_set, code, &handed, c.kind), c.result) << code << " " << c.kind;
      rule_storage* used = code == plugin_command::load_settings ? plugin->settings.loaded_from
                                                                  : plugin->settings.stored_into;
      EXPECT_EQ(used, c.expected) << code << " " << c.kind;
    }
  }
  // Without a settings interface the same code answers 0, although kind 2 without a host is a
  // valid choice of storage.
  owned without;
  EXPECT_EQ(without->command(plugin_command_set, plugin_command::load_settings, &handed, 2), 0);
}

// The ini path follows the framework's rule: only a dot of the file name
// begins the extension; a path that would not fit is refused.
TEST(std_plugin, codes_16_and_17_build_the_mended_ini_path) {
  char executable[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, executable, sizeof executable), 0u);
  std::string from_executable = executable;
  const size_t slash = from_executable.find_last_of("/\\");
  const size_t dot = from_executable.rfind('.');
  // The expected path is worked out here on its own, since the test's executable may lie in a
  // folder with a dot and may or may not have an extension.
  from_executable = (dot != std::string::npos && dot > slash ? from_executable.substr(0, dot) : from_executable) + ".ini";
  // MAX_PATH characters still fit the source buffer of MAX_PATH + 1, but not ini_path once ".ini"
  // is added. The refusal thus comes from make_host_ini_path() and not from the earlier length
  // check.
  const std::string too_long(MAX_PATH, 'a');
  // In "/opt/a.b/c" the last dot is at index 6 and the last slash at 8, so the dot belongs to a
  // folder and ".ini" is appended. In "/opt/profile.cfg" the dot follows the slash, so the
  // extension is replaced.
  const struct {
    const char* given;
    std::string expected;
  } cases[] = {
      {nullptr, from_executable},
      {"/opt/a.b/c", "/opt/a.b/c.ini"},
      {"/opt/profile.cfg", "/opt/profile.ini"},
      {"C:\\x.y\\name.exe", "C:\\x.y\\name.ini"},
      {too_long.c_str(), ""},
  };
  for (int code : {plugin_command::load_ini_settings, plugin_command::store_ini_settings}) {
    for (const auto& c : cases) {
      owned plugin;
      // The result is 0 in every row, as load_ini() and store_ini() are not overridden; only the
      // path shows whether building it worked. The const_cast is needed because command() takes a
      // plain void*, and the text is only read.
      EXPECT_EQ(plugin->command(plugin_command_set, code, const_cast<char*>(c.given), 0), 0);
      EXPECT_EQ(std::string(plugin->get_ini_path()), c.expected) << (c.given ? c.given : "null");
    }
  }
}

// Follows both service pointers through attach, start, stop and detach, reading them after each
// step, because they are set together but given up at different times.
TEST(std_plugin, start_stop_and_detach_keep_and_forget_the_services) {
  owned plugin;
  fake_host host;
  plugin->command(plugin_command_set, plugin_command::attach, &host, 0);
  // Attaching alone fetches nothing; the lookups belong to start.
  EXPECT_EQ(plugin->get_engine_service(), nullptr);
  plugin->command(plugin_command_set, plugin_command::start, nullptr, 0);
  EXPECT_EQ(plugin->get_engine_service(), &host.rules);
  EXPECT_EQ(plugin->get_data_engine(), host.data_engine);
  plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0);
  EXPECT_EQ(plugin->get_data_engine(), nullptr);
  // Stop must leave the engine service in place, and only the detach below clears it.
  EXPECT_EQ(plugin->get_engine_service(), &host.rules);
  plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  EXPECT_EQ(plugin->get_engine_service(), nullptr);
  EXPECT_EQ(plugin->get_host(), nullptr);
}

TEST(std_plugin, settings_may_change_unless_the_host_answers_zero) {
  const struct {
    int32_t answer;
    // -1 makes the fake host leave the preset 1 alone, and 5 shows that any nonzero answer
    // permits, not just 1.
    bool allowed;
  } cases[] = {{-1, true}, {1, true}, {0, false}, {5, true}};
  for (const auto& c : cases) {
    owned plugin;
    // A new host for each row starts its counter at 0, so the count of 1 below also proves that
    // attaching asks no query.
    fake_host host;
    host.answer = c.answer;
    plugin->command(plugin_command_set, plugin_command::attach, &host, 0);
    EXPECT_EQ(plugin->can_change_settings(), c.allowed) << c.answer;
    EXPECT_EQ(host.queries, 1);
  }
}

TEST(std_plugin, the_single_tree_has_one_node_whose_view_is_its_own) {
  // Supplies the two functions the single tree leaves to the plug-in, with trivial bodies, as the
  // test does not call them.
  struct tree : harbelt_plugin_tree_single {
    BOOL get_item_info(plugin_node, plugin_item_info*) override { return TRUE; }
    BOOL create_window(plugin_window_create_info*, HWND*) override { return FALSE; }
  } single;
  EXPECT_EQ(single.get_root(), 1u);
  EXPECT_EQ(single.get_first_child(1), 0u);
  EXPECT_EQ(single.get_parent(1), 0u);
  EXPECT_EQ(single.get_next_sibling(1, 0), 0u);
  EXPECT_EQ(single.reserved(0, 0), 0);
  // The tree and the window are separate bases of one object, so their addresses may differ; the
  // cast picks the window part that get_window() must return.
  EXPECT_EQ(single.get_window(1), static_cast<harbelt_plugin_window*>(&single));
  EXPECT_EQ(single.get_window(2), nullptr);
}

}  // namespace
