// Tests of contentguard's active_content_int2 through the loaded module with
// a fake host: the slots' examples, checked positions, refused items and
// states, the skipped settings file load, commit's records and the dialogs'
// refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/active_content_int.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"
#include "interfaces/host_services.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

// Rule records as "code pattern"; the clear record as "clear".
struct recording_rules : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  // The length decides how a record is read. Above 8 bytes the pattern is copied out of the
  // record; at 8 or fewer it is not touched and only the code is kept, so a short record with code
  // 9 becomes "clear 9".
  int send_record(int, int code, const void* data, uint32_t length, int, int, int) override {
    const auto* record = static_cast<const host_rule_record*>(data);
    calls.push_back(length > 8 ? std::string(record->pattern) : "clear " + std::to_string(code));
    return 1;
  }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
  // Records in the order they came. Tests compare the whole list, so a change in the order of
  // sending fails them too.
  std::vector<std::string> calls;
};

// Hands out the address of its own rules member, so it has to outlive the attachment: the tests
// that attach it send detach before it leaves scope.
struct fake_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    if (id == engine_service_id && iid == engine_service_interface_id) return &rules;
    return nullptr;
  }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    // Logged before the output is looked at, so a query counts even when its caller gives no room
    // for an answer.
    queries.push_back(code);
    if (output && size >= 4) {
      const uint32_t answer = code == host_query::may_change_settings ? (allowed ? 1 : 0) : 0;
      std::memcpy(output, &answer, 4);
    }
    return 1;
  }
  recording_rules rules;
  std::vector<int> queries;
  bool allowed = true;
};

class ContentguardService : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA((hbtest::out_dir() + "/contentguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    // GetProcAddress returns a generic function pointer. Going through void (*)() avoids the
    // warning some compilers give for a direct cast between unlike function types.
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
    // Kept without a release of its own: TearDown expects the one release of the plug-in to reach
    // 0, so asking for an interface must not leave a reference behind.
    ac = static_cast<active_content_int2*>(plugin->query_interface(IID_active_content_int2));
    ASSERT_NE(ac, nullptr);
  }
  // Runs even when an assertion in SetUp failed, hence the null checks. The plug-in is released
  // before the module is freed, because its code lives in the module.
  void TearDown() override {
    if (plugin) {
      EXPECT_EQ(plugin->release(), 0u);
    }
    if (module) FreeLibrary(module);
  }
  int send(int code, void* data = nullptr, int kind = 0) { return plugin->command(plugin_command_set, code, data, kind); }
  // Walks the plug-in's own list from the first position until null. Names longer than 63
  // characters would arrive cut.
  std::vector<std::string> hosts() {
    std::vector<std::string> names;
    for (void* at = ac->get_first_host(); at; at = ac->get_next_host(at)) {
      char name[64] = {};
      EXPECT_TRUE(ac->get_host_name(at, name, sizeof name));
      names.push_back(name);
    }
    return names;
  }

  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
  active_content_int2* ac = nullptr;
};

TEST_F(ContentguardService, BothIdentifiersGiveTheSameObject) {
  EXPECT_EQ(plugin->query_interface(IID_active_content_int),
            static_cast<active_content_int*>(ac));
}

TEST_F(ContentguardService, SitesAreFoundWithoutCaseOrPrefixAndCreatedUsingTheDefaults) {
  EXPECT_EQ(ac->get_first_host(), nullptr);
  EXPECT_EQ(ac->find_or_create_host_config("b.example", false), nullptr);
  void* b = ac->find_or_create_host_config("HTTP://b.example", true);
  ASSERT_NE(b, nullptr);
  // Items run from 0 to 12, and on a new site each holds 0, the state in which the site follows
  // the defaults.
  for (int item = 0; item < 13; ++item) EXPECT_EQ(ac->get_item_state(b, item), 0) << item;
  EXPECT_EQ(ac->find_or_create_host_config("B.Example", false), b);
  // The prefixed name finds the listed entry, not a new one in its place.
  ASSERT_TRUE(ac->set_item_state(b, 1, 2));
  EXPECT_EQ(ac->find_or_create_host_config("http://B.EXAMPLE", true), b);
  EXPECT_EQ(ac->get_item_state(b, 1), 2);
  ac->find_or_create_host_config("c.example", true);
  ac->find_or_create_host_config("A.example", true);
  // Created as b, c, A but listed as A, b, c, so the order is by name and not by creation. The
  // entry also keeps its first spelling without the prefix, whatever the later lookups used.
  EXPECT_EQ(hosts(), (std::vector<std::string>{"A.example", "b.example", "c.example"}));
  // Names that the settings file or a rule record cannot hold are refused.
  for (const char* bad : {"", "http://", "a b", "x=y", "_default", "[x", ";x"})
    EXPECT_EQ(ac->find_or_create_host_config(bad, true), nullptr) << bad;
  EXPECT_EQ(ac->find_or_create_host_config(nullptr, true), nullptr);
  EXPECT_EQ(hosts().size(), 3u);
}

TEST_F(ContentguardService, HostNamesAreCutToTheBuffer) {
  void* at = ac->find_or_create_host_config("abcdef", true);
  // The size includes the terminator: 4 leaves room for "abc", 1 for the empty string. With 0
  // nothing is written, so the "zz" put there beforehand stays, and the call still succeeds.
  const struct {
    int size;
    const char* expected;
  } cases[] = {{7, "abcdef"}, {4, "abc"}, {1, ""}, {0, "zz"}};
  for (const auto& c : cases) {
    char name[8] = "zz";
    EXPECT_TRUE(ac->get_host_name(at, name, c.size)) << c.size;
    EXPECT_STREQ(name, c.expected) << c.size;
  }
  // A null buffer is accepted even with a size above 0; the result tells only that the position is
  // known.
  EXPECT_TRUE(ac->get_host_name(at, nullptr, 5));
}

TEST_F(ContentguardService, ItemsAndStatesOutsideTheTablesAreRefused) {
  void* site = ac->find_or_create_host_config("site.example", true);
  // A null position means the defaults. They refuse state 0, which a site accepts for item 1,
  // while state 1 for item 1 is accepted in the defaults and refused on a site. State 4 fits item
  // 6 but not item 0, and items -1 and 13 lie just outside the range 0 to 12.
  const struct {
    bool site;
    int item, state;
    bool accepted;
  } cases[] = {
      {false, 1, 2, true},  {false, 1, 1, true},  {false, 1, 0, false}, {false, 5, 1, false},
      {false, 6, 4, true},  {false, 0, 4, false}, {true, 1, 0, true},   {true, 1, 1, false},
      {true, 6, 4, true},   {true, 8, 2, true},   {true, -1, 2, false}, {true, 13, 2, false},
      {false, 13, 2, false}, {true, 12, 7, false},
  };
  for (const auto& c : cases) {
    void* at = c.site ? site : nullptr;
    // Read afresh for each row because rows build on each other: the second leaves item 1 of the
    // defaults at 1, and the refused third must leave that 1 in place.
    const int before = ac->get_item_state(at, c.item);
    EXPECT_EQ(ac->set_item_state(at, c.item, c.state), c.accepted) << c.item << " " << c.state;
    EXPECT_EQ(ac->get_item_state(at, c.item), c.accepted ? c.state : before) << c.item << " " << c.state;
  }
  EXPECT_EQ(ac->get_item_state(nullptr, 13), 0);
  EXPECT_EQ(ac->get_item_state(site, -1), 0);
}

TEST_F(ContentguardService, StaleAndForeignPositionsAreUnknown) {
  void* a = ac->find_or_create_host_config("a.example", true);
  void* b = ac->find_or_create_host_config("b.example", true);
  char name[16] = "zz";
  std::vector<void*> stale;
  ASSERT_TRUE(ac->remove_host(a));
  stale.push_back(a);
  // The same name again is another entry.
  void* again = ac->find_or_create_host_config("a.example", true);
  // If the new entry came back at the old value, a caller still holding the removed position would
  // silently change the new site.
  EXPECT_NE(again, a);
  // An arbitrary number, and below it the address of a local variable. The plug-in has to look a
  // position up among its entries before using it; following it as a pointer could crash here.
  stale.push_back(reinterpret_cast<void*>(uintptr_t{0x7fff1234}));
  stale.push_back(&name);
  for (void* at : stale) {
    EXPECT_FALSE(ac->remove_host(at));
    EXPECT_FALSE(ac->get_host_name(at, name, sizeof name));
    EXPECT_STREQ(name, "zz");
    EXPECT_EQ(ac->get_next_host(at), nullptr);
    EXPECT_EQ(ac->get_item_state(at, 1), 0);
    EXPECT_FALSE(ac->set_item_state(at, 1, 2));
  }
  // The recreated a.example again stands before b.example, although it was added later.
  EXPECT_EQ(ac->get_next_host(again), b);
  // A reset ends the life of all positions at once, b included.
  ac->reset_to_defaults();
  EXPECT_FALSE(ac->get_host_name(b, name, sizeof name));
  EXPECT_EQ(ac->get_first_host(), nullptr);
}

TEST_F(ContentguardService, LegacyStatesUseTheOlderCoding) {
  // Traced by place: 0 becomes 2 (ActiveX and pop-ups), 1 becomes 3 (Cookies and Referrers), 2
  // becomes 1 (JavaScript), and 7 comes out as 3 (Java Applets).
  const int values[6] = {0, 1, 2, 7, 1, 0};
  ac->set_legacy_states("*", values);
  // ActiveX, Cookies, JavaScript, Java Applets, Referrers, Pop-up windows.
  const int expected[6][2] = {{1, 2}, {0, 3}, {8, 1}, {2, 3}, {3, 3}, {12, 2}};
  for (const auto& e : expected) EXPECT_EQ(ac->get_item_state(nullptr, e[0]), e[1]) << e[0];
  EXPECT_EQ(ac->get_first_host(), nullptr);
  // "@mail" in any case is the mail configuration; "*" only exactly.
  const int block_all[6] = {0, 0, 0, 0, 0, 0};
  ac->set_legacy_states("@MAIL", block_all);
  EXPECT_EQ(ac->get_first_host(), nullptr);
  EXPECT_EQ(ac->get_item_state(nullptr, 1), 2);
  ac->set_legacy_states("site.example", block_all);
  void* site = ac->find_or_create_host_config("site.example", false);
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(ac->get_item_state(site, 8), 2);
  // Item 4 is not among the six that the older coding covers, so it keeps the 0 of a new site.
  EXPECT_EQ(ac->get_item_state(site, 4), 0);
}

TEST_F(ContentguardService, CommitStoresWithdrawsAndPushesAgain) {
  fake_host host;
  // The command takes a void pointer, so the cast to harbelt_core has to happen here; the receiver
  // can't adjust the address afterwards.
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  ASSERT_EQ(send(plugin_command::start), 1);
  void* site = ac->find_or_create_host_config("site.example", true);
  ac->set_item_state(site, 8, 2);
  // Neither starting nor editing sends a record; changes wait for commit.
  EXPECT_TRUE(host.rules.calls.empty());
  EXPECT_EQ(ac->commit(), 1);
  // The clear record goes first, so the set that follows replaces the earlier one. Then come the
  // defaults, the mail configuration and the sites.
  EXPECT_EQ(host.rules.calls, (std::vector<std::string>{"clear 9", "*", "@mail", "site.example"}));
  host.rules.calls.clear();
  // The call returns the resulting flag. With it off, the next commit still clears but sends only
  // "@mail", which withdraws "*" and the sites. The 5 further down counts as on.
  EXPECT_FALSE(ac->set_flag(0));
  EXPECT_FALSE(ac->get_flag());
  ac->commit();
  EXPECT_EQ(host.rules.calls, (std::vector<std::string>{"clear 9", "@mail"}));
  EXPECT_TRUE(ac->set_flag(5));
  send(plugin_command::stop);
  send(plugin_command::detach);
}

TEST_F(ContentguardService, DialogsAskTheHostFirst) {
  fake_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  void* site = ac->find_or_create_host_config("site.example", true);
  host.allowed = false;
  EXPECT_FALSE(ac->open_properties(nullptr));
  EXPECT_FALSE(ac->open_host_list(nullptr));
  EXPECT_FALSE(ac->open_site_dialog(nullptr, site));
  // One query for each refused call, and nothing else asked.
  EXPECT_EQ(host.queries, (std::vector<int>{5, 5, 5}));
  host.allowed = true;
  // Permission is given now, but the position is unknown. The call must return without opening a
  // dialog, since nobody would be there to close it.
  EXPECT_FALSE(ac->open_site_dialog(nullptr, reinterpret_cast<void*>(uintptr_t{99})));
  send(plugin_command::detach);
}

TEST_F(ContentguardService, AResetSkipsTheNextSettingsFileLoadOnce) {
  const std::string dir = hbtest::make_temp_dir("cg_service");
  std::string host_file = dir + "/harbelt.exe";
  const std::string ini = dir + "/harbelt.ini";
  WritePrivateProfileStringA("host_list", "site.example", "0000000033000", ini.c_str());
  WritePrivateProfileStringA("host_list", "_default", "3311111111111", ini.c_str());
  // The reset arms a single skip: the first load returns 0 and leaves item 0 at the built-in 3,
  // the second returns 1 and reads the file, which gives 2.
  ac->reset_to_defaults();
  EXPECT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 0);
  EXPECT_EQ(ac->get_first_host(), nullptr);
  EXPECT_EQ(ac->get_item_state(nullptr, 0), 3);
  EXPECT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 1);
  EXPECT_EQ(hosts(), std::vector<std::string>{"site.example"});
  EXPECT_EQ(ac->get_item_state(nullptr, 0), 2);
}

TEST_F(ContentguardService, StorageLoadCanBeSwitchedOff) {
  constexpr int kStorageInData = 2;
  rule_storage_mem storage;
  ac->find_or_create_host_config("kept.example", true);
  ASSERT_EQ(send(plugin_command::store_settings, &storage, kStorageInData), 1);
  // Removes the only entry, so if kept.example appears again it can only have come from the
  // storage.
  ac->remove_host(ac->get_first_host());
  ac->set_storage_load(0);
  send(plugin_command::load_settings, &storage, kStorageInData);
  EXPECT_TRUE(hosts().empty());
  ac->set_storage_load(1);
  EXPECT_EQ(send(plugin_command::load_settings, &storage, kStorageInData), 1);
  EXPECT_EQ(hosts(), std::vector<std::string>{"kept.example"});
}

}  // namespace
