// The banner settings in the host's configuration storage: section "Ads", its round trip and load
// rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_settings.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

// Moves banner settings through ads_settings_storage and an in-memory host storage, and checks
// load, store, reset, assign and differs against each other. differs gives 0 for equal settings,
// so it is the main check after a round trip. This helper turns switches off, sets BlockType to 2
// and repeats one keyword and one size; lists keep duplicates, so a full load must give exactly 4
// keywords and 3 sizes. The last two tests write entries into the storage directly, to feed the
// load values of the wrong form or length.
void fill(ads_settings& s) {
  s.EnableAds = 0;
  s.EnableBlock = 0;
  s.BlockType = 2;
  s.CheckAdObjects = 0;
  for (const char* k : {"reclama", "spam", "AA", "spam"}) s.keywords.append(k);
  for (uint32_t v : {1111111111u, 1111111111u, 1999999999u}) s.sizes.add(v);
  for (const char* t : {"b.example", "a.example"}) s.trusted_servers.append(t);
}

TEST(ads_storage, store_then_load_gives_equal_settings_in_order) {
  rule_storage_mem storage;
  ads_settings a, b;
  fill(a);
  ads_settings_storage sa(a), sb(b);
  ASSERT_TRUE(sa.store(&storage, nullptr));
  ASSERT_TRUE(sb.load(&storage, nullptr));
  EXPECT_EQ(sb.differs(&sa), 0);
  EXPECT_EQ(b.sizes.count, 3);
  // A second store replaces the section's values rather than adding to them.
  ASSERT_TRUE(sa.store(&storage, nullptr));
  ASSERT_TRUE(sb.load(&storage, nullptr));
  // Still the four from fill; a store that added to the section would give eight.
  EXPECT_EQ(b.keywords.count, 4);
  EXPECT_EQ(sb.differs(&sa), 0);
}

TEST(ads_storage, load_rules) {
  rule_storage_mem empty;
  ads_settings s;
  fill(s);
  ads_settings_storage facet(s);
  // Switched off: nothing changes, and the load succeeds.
  s.m_enable_load = 0;
  EXPECT_TRUE(facet.load(&empty, nullptr));
  EXPECT_EQ(s.keywords.count, 4);
  s.m_enable_load = 1;
  EXPECT_FALSE(facet.load(nullptr, nullptr));
  // No "Ads": the lists empty, the switches stay.
  EXPECT_TRUE(facet.load(&empty, nullptr));
  EXPECT_EQ(s.keywords.count + s.sizes.count + s.trusted_servers.count, 0);
  // Fresh settings have 1 in both fields, so the 0 and 2 set by fill show that the load left the
  // switches alone and did not put defaults back.
  EXPECT_EQ(s.EnableAds, 0);
  EXPECT_EQ(s.BlockType, 2);
}

TEST(ads_storage, scalars_and_lists_each_make_it_differ_and_reset_keeps_switches) {
  ads_settings a, b;
  ads_settings_storage sa(a), sb(b);
  EXPECT_EQ(sa.differs(&sb), 0);
  b.BlockType = 0;
  EXPECT_EQ(sa.differs(&sb), 1);
  // Back to the default, so that the next difference can come from the list alone.
  b.BlockType = 1;
  b.trusted_servers.append("x");
  EXPECT_EQ(sa.differs(&sb), 1);
  fill(a);
  sa.reset();
  EXPECT_EQ(a.keywords.count + a.sizes.count + a.trusted_servers.count, 0);
  EXPECT_EQ(a.EnableAds, 0);
  string_list_ex other("x");
  fill(b);
  // The argument is a string list, not a settings facet. assign refuses it but still empties the
  // lists, so a false return does not mean that the settings are unchanged.
  EXPECT_FALSE(sb.assign(&other));
  EXPECT_EQ(b.keywords.count, 0);
  fill(a);
  EXPECT_TRUE(sb.assign(&sa));
  EXPECT_EQ(sb.differs(&sa), 0);
}

// The host's storage is outside input: its keywords and trusted servers
// pass the checks of every other way into the lists.
TEST(ads_storage, stored_entries_the_lists_cannot_hold_are_refused) {
  // Both are the longest lengths accepted: a keyword of 1000 characters or a server of 1016 is
  // refused whole, not cut to fit.
  const std::string longest_keyword(999, 'k'), longest_server(1015, 's');
  const struct {
    const char* name;
    std::string value;
    bool kept;
  } cases[] = {
      {"AdBannerHtmlStrings", "banner", true},
      {"AdBannerHtmlStrings", "ad server", true},
      {"AdBannerHtmlStrings", longest_keyword, true},
      {"AdBannerHtmlStrings", longest_keyword + "k", false},
      {"AdTrustedServers", "good.example", true},
      {"AdTrustedServers", "has blank", false},
      {"AdTrustedServers", "tab\tbed", false},
      {"AdTrustedServers", "line\r\nbreak", false},
      {"AdTrustedServers", "del\x7f", false},
      {"AdTrustedServers", "[section]", false},
      {"AdTrustedServers", ";comment", false},
      {"AdTrustedServers", longest_server, true},
      {"AdTrustedServers", longest_server + "s", false},
  };
  rule_storage_mem storage;
  rule_storage::section ads = nullptr;
  ASSERT_TRUE(storage.open_section("Ads", nullptr, &ads, storage_flag::open_for_writing, nullptr));
  std::vector<std::string> keywords, servers;
  for (const auto& c : cases) {
    storage.set_value(c.name, ads, c.value.c_str(), static_cast<unsigned>(c.value.size() + 1),
                      storage_flag::write | storage_flag::multiple);
    // The third letter tells the names apart: 'B' in "AdBannerHtmlStrings", 'T' in
    // "AdTrustedServers". Kept values are collected in table order, so the comparison also checks
    // the order of loading.
    if (c.kept) (c.name[2] == 'B' ? keywords : servers).push_back(c.value);
  }
  storage.close_section(ads);
  ads_settings s;
  ads_settings_storage facet(s);
  ASSERT_TRUE(facet.load(&storage, nullptr));
  std::vector<std::string> loaded_keywords, loaded_servers;
  for (auto* n = s.keywords.first; n; n = n->next) loaded_keywords.emplace_back(n->data);
  for (auto* n = s.trusted_servers.first; n; n = n->next) loaded_servers.emplace_back(n->data);
  EXPECT_EQ(loaded_keywords, keywords);
  EXPECT_EQ(loaded_servers, servers);
}

TEST(ads_storage, absent_or_short_scalars_keep_their_values) {
  rule_storage_mem storage;
  rule_storage::section ads = nullptr;
  ASSERT_TRUE(storage.open_section("Ads", nullptr, &ads, storage_flag::open_for_writing, nullptr));
  // One zero byte serves both calls: it is a whole value for EnableSize, which becomes 0, but not
  // for BlockType, which keeps its default of 1.
  const uint8_t one = 0;
  storage.set_value("EnableSize", ads, &one, 1, storage_flag::write);
  storage.set_value("BlockType", ads, &one, 1, storage_flag::write);  // too short for 4 bytes
  storage.close_section(ads);
  ads_settings s;
  ads_settings_storage facet(s);
  ASSERT_TRUE(facet.load(&storage, nullptr));
  EXPECT_EQ(s.EnableSize, 0);
  EXPECT_EQ(s.EnableAds, 1);
  EXPECT_EQ(s.BlockType, 1);
}

}  // namespace
