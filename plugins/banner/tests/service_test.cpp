// bannerguard's service interface ads_int2 in process: both identifiers, the list entries it lets
// in, the switches, the reset with its image, the dialog slots behind the host's permission, and
// commit without a rule service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/ads_int.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_services.h"
#include "std_plugin_module.h"

namespace {

struct permission_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    queries.push_back(code);
    if (output && size >= 4) {
      const uint32_t answer = code == host_query::may_change_settings ? (allowed ? 1 : 0) : 0;
      std::memcpy(output, &answer, 4);
    }
    return 1;
  }
  std::vector<int> queries;
  bool allowed = true;
};

class BannerguardService : public std_plugin_module {
 protected:
  BannerguardService() : std_plugin_module("bannerguard.hfp") {}
  void SetUp() override {
    std_plugin_module::SetUp();
    ads = static_cast<ads_int2*>(plugin->query_interface(IID_ads_int2));
    ASSERT_NE(ads, nullptr);
  }
  ads_int2* ads = nullptr;
};

TEST_F(BannerguardService, BothIdentifiersGiveTheSameFacet) {
  EXPECT_EQ(plugin->query_interface(IID_ads_int), static_cast<void*>(ads));
}

TEST_F(BannerguardService, ListEntriesOfTheFileFormsEnterAndOthersAreRefused) {
  const std::string longest(999, 'k'), too_long(1000, 'k');
  const struct {
    const char* keyword;
    int count;
  } keywords[] = {{"banner", 1}, {"banner", 2}, {"", 2}, {nullptr, 2},
                  {longest.c_str(), 3}, {too_long.c_str(), 3}, {"ad server", 4}};
  for (const auto& k : keywords)
    EXPECT_EQ(ads->add_keyword(k.keyword), k.count) << (k.keyword ? k.keyword : "null");
  const struct {
    uint32_t width, height;
    int count;
  } sizes[] = {{468, 60, 1}, {468, 60, 2}, {65535, 65535, 3}, {65536, 1, 3}, {1, 70000, 3}};
  for (const auto& s : sizes) EXPECT_EQ(ads->add_size(s.width, s.height), s.count) << s.width;
  const struct {
    const char* server;
    int added;
  } servers[] = {{"Good.Example", 1}, {"GOOD.example", 0}, {"has blank", 0}, {"[odd", 0},
                 {";odd", 0},         {"tab\tbed", 0},     {"", 0},          {nullptr, 0},
                 {"other.example", 1}};
  for (const auto& s : servers)
    EXPECT_EQ(ads->add_trusted_server(s.server), s.added) << (s.server ? s.server : "null");
  const struct {
    const char* server;
    bool listed;
  } lookups[] = {{"good.example", true},     {"GOOD.EXAMPLE", true}, {"sub.good.example", false},
                 {"good.example.org", false}, {nullptr, false}};
  for (const auto& l : lookups)
    EXPECT_EQ(ads->is_trusted_server(l.server), l.listed) << (l.server ? l.server : "null");
}

TEST_F(BannerguardService, SwitchesTakeAnyNonZeroAsOn) {
  const struct {
    int (ads_int2::*set)(int);
    int (ads_int2::*get)();
  } switches[] = {{&ads_int2::set_string_block, &ads_int2::get_string_block},
                  {&ads_int2::set_size_block, &ads_int2::get_size_block},
                  {&ads_int2::set_ad_block, &ads_int2::get_ad_block}};
  for (const auto& s : switches) {
    EXPECT_EQ((ads->*s.get)(), 1);
    EXPECT_EQ((ads->*s.set)(0), 0);
    EXPECT_EQ((ads->*s.get)(), 0);
    EXPECT_EQ((ads->*s.set)(-7), 1);
    EXPECT_EQ((ads->*s.get)(), 1);
  }
}

TEST_F(BannerguardService, ResetEmptiesTheListsSetsTheSwitchesAndDeletesTheImageOnce) {
  ads->add_keyword("banner");
  ads->add_size(1, 2);
  ads->add_trusted_server("good.example");
  ads->set_ad_block(0);
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof folder);
  const std::string image = std::string(folder) + "/transp.gif";
  ASSERT_NE(GetFileAttributesA(image.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ads->reset_to_defaults(), 1);
  EXPECT_EQ(GetFileAttributesA(image.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ads->get_ad_block(), 1);
  EXPECT_EQ(ads->add_keyword("x"), 1);
  EXPECT_EQ(ads->add_size(3, 4), 1);
  EXPECT_EQ(ads->add_trusted_server("good.example"), 1);
  EXPECT_EQ(ads->reset_to_defaults(), 0);
}

TEST_F(BannerguardService, DialogsAskTheHostFirstAndARefusalShowsNothing) {
  permission_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  for (bool allowed : {false, true}) {
    host.allowed = allowed;
    for (int (ads_int2::*open)(HWND) : {&ads_int2::open_dialog, &ads_int2::open_sizes_dialog,
                                        &ads_int2::open_trusted_sites_dialog}) {
      host.queries.clear();
      EXPECT_EQ((ads->*open)(nullptr), 0);
      EXPECT_EQ(host.queries, std::vector<int>{host_query::may_change_settings});
    }
  }
}

TEST_F(BannerguardService, CommitWithoutTheRuleServiceStoresAndAnswersZero) {
  EXPECT_EQ(ads->commit(), 0);
}

}  // namespace
