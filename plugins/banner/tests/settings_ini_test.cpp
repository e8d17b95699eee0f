// The banner settings file: keyword escapes, sections, spellings, older files and the host's shared
// sections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_settings.h"
#include "hb_test.h"

namespace {

// Runs the banner settings reader and writer on a real ini file and checks both what lands in
// memory and what lands on disk. The fixture gives a test its file path, and its helpers write and
// read that file through the Windows profile calls, so the expected text does not depend on the
// code under test. A typical test puts sections, calls load_ads_ini, compares the lists as vectors
// of strings, then calls store_ads_ini and looks at the raw lines. Keyword escaping has two table
// tests that need no file.
std::vector<std::string> texts(const string_list_ex& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.emplace_back(n->data);
  return out;
}

class ads_ini : public ::testing::Test {
 protected:
  void SetUp() override { file = hbtest::make_temp_dir("ads_ini") + "/harbelt.ini"; }
  void put(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, file.c_str()));
  }
  // The profile call takes lines that each end in a NUL, with one more NUL after the last: {"a",
  // "b"} goes out as a, NUL, b, NUL, NUL. It replaces the whole section, so lines from an earlier
  // call do not stay.
  void put_lines(const char* section, const std::vector<std::string>& lines) {
    std::string data;
    for (const auto& l : lines) data += l + '\0';
    data += '\0';
    ASSERT_TRUE(WritePrivateProfileSectionA(section, data.c_str(), file.c_str()));
  }
  // The zero-filled buffer makes a missing section look the same as an empty one: the first byte
  // is NUL and the loop ends at once. A test that must tell the two apart has to ask for the
  // section names.
  std::vector<std::string> lines(const char* section) {
    std::vector<char> block(1 << 20);
    GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()),
                              file.c_str());
    std::vector<std::string> out;
    for (const char* p = block.data(); *p; p += std::strlen(p) + 1) out.emplace_back(p);
    return out;
  }
  std::string get(const char* section, const char* key) {
    char buffer[10000] = {};
    GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, file.c_str());
    return buffer;
  }
  std::string file;
};

// Each row is checked in both directions. A percent sign doubles, and the other special characters
// become a percent and two lower-case hex digits: '=' is 0x3d, so "a=b" turns into "a%3db".
TEST(keyword_escape, table) {
  const struct {
    const char* keyword;
    const char* escaped;
  } cases[] = {
      {"a=b;c", "a%3db%3bc"},       {"100%", "100%%"},  {"it's", "it%27s"},
      {"ad server", "ad%20server"}, {"a,b", "a%2cb"},   {"[x]", "%5bx%5d"},
      {"\t\x7f", "%09%7f"},         {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_keyword(c.keyword), c.escaped) << c.keyword;
    EXPECT_EQ(unescape_keyword(c.escaped, std::strlen(c.escaped)), c.keyword) << c.escaped;
  }
}

// The length argument, not the NUL, bounds the token: "%41" with length 2 stays "%4", and with
// length 3 gives "A", which is 0x41. In "%%%" the first two make one percent and the third has
// nothing to pair with, so it stays.
TEST(keyword_escape, a_percent_that_starts_no_escape_stays_and_nothing_past_the_token_is_read) {
  const struct {
    const char* token;
    size_t length;
    const char* text;
  } cases[] = {{"%", 1, "%"},    {"a%g1", 4, "a%g1"}, {"%4", 2, "%4"},
               {"%41", 2, "%4"}, {"%%%", 3, "%%"},    {"%41", 3, "A"}};
  for (const auto& c : cases) EXPECT_EQ(unescape_keyword(c.token, c.length), c.text) << c.token;
}

TEST_F(ads_ini, round_trip_writes_the_sections_in_order) {
  ads_settings s;
  for (const char* k : {"a=b;c", "100%", "ad server", "x,y", "banner"}) s.keywords.append(k);
  // A size holds the width in the high 16 bits and the height in the low 16, so this one is
  // written as "468x60".
  s.sizes.add(468u << 16 | 60);
  s.sizes.add(120u << 16 | 600);
  s.trusted_servers.append("Good.Example");
  s.EnableSize = 0;
  s.BlockType = 0;
  put("Other", "kept", "1");
  EXPECT_EQ(store_ads_ini(s, file.c_str()), 1);
  EXPECT_EQ(lines("AdBannerHtmlStrings"),
            (std::vector<std::string>{"a%3db%3bc, 100%%, ad%20server, x%2cy, banner"}));
  EXPECT_EQ(lines("AdBannerSizes"), (std::vector<std::string>{"468x60", "120x600"}));
  EXPECT_EQ(get("Ads", "HtmlSections"), "AdBannerHtmlStrings");
  EXPECT_EQ(get("Ads", "EnableSize"), "no");
  EXPECT_EQ(get("Ads", "BlockType"), "0");
  EXPECT_EQ(lines("AdTrustedServers"), (std::vector<std::string>{"Good.Example"}));
  EXPECT_EQ(get("Other", "kept"), "1");

  ads_settings back;
  // In the list before the load but not in the file, so the comparison below fails if a load adds
  // to the list instead of replacing it.
  back.keywords.append("dropped");
  EXPECT_EQ(load_ads_ini(back, file.c_str()), 1);
  ads_settings_storage sb(back), ss(s);
  EXPECT_EQ(sb.differs(&ss), 0);
  EXPECT_EQ(texts(back.keywords)[2], "ad server");
}

TEST_F(ads_ini, older_files_split_at_blanks_and_commas_and_skip_comments) {
  put_lines("Ads\\Ads Strings",
            {"; a comment, not keywords", "ad server,banner   ,, pop%3dup", "%zz"});
  // Only the first and last lines count as sizes: 70000 does not fit the 16 bits a width has, and
  // neither a negative width nor plain text is taken.
  put_lines("Ads\\Ad Sizes", {"468x60", "bad", "70000x1", "-1x5", "1x2"});
  ads_settings s;
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(texts(s.keywords),
            (std::vector<std::string>{"ad", "server", "banner", "pop=up", "%zz"}));
  EXPECT_EQ(s.sizes.count, 2);
  EXPECT_EQ(s.sizes.first->data, 468u << 16 | 60);
  // The next store moves them to the current sections.
  store_ads_ini(s, file.c_str());
  EXPECT_TRUE(lines("Ads\\Ads Strings").empty());
  EXPECT_TRUE(lines("Ads\\Ad Sizes").empty());
  EXPECT_EQ(lines("AdBannerHtmlStrings"),
            (std::vector<std::string>{"ad, server, banner, pop%3dup, %%zz"}));
}

TEST_F(ads_ini, an_escaped_nul_ends_a_keyword_and_neither_an_empty_one_nor_its_rest_is_taken) {
  put("Ads", "HtmlSections", "AdBannerHtmlStrings");
  // The commas make four tokens. The first decodes to "ad", a NUL and "server" and keeps only
  // "ad"; the next two start with the NUL, come out empty and are dropped.
  put_lines("AdBannerHtmlStrings", {"ad%00server, %00banner, %00, ok"});
  ads_settings s;
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(texts(s.keywords), (std::vector<std::string>{"ad", "ok"}));
}

TEST_F(ads_ini, five_hundred_long_keywords_fill_two_sections_whole) {
  ads_settings s;
  // 500 keywords of 100 characters make 50000 characters: too many for one section of 32766, few
  // enough for two even with the separators.
  for (int i = 0; i < 500; ++i) {
    std::string k(100, static_cast<char>('a' + i % 26));
    k += std::to_string(i);
    k.resize(100, 'z');
    s.keywords.append(k.c_str());
  }
  store_ads_ini(s, file.c_str());
  EXPECT_EQ(get("Ads", "HtmlSections"), "AdBannerHtmlStrings, AdBannerHtmlStrings0");
  size_t longest = 0;
  for (const char* section : {"AdBannerHtmlStrings", "AdBannerHtmlStrings0"}) {
    size_t total = 0;
    // The added one counts the NUL that ends each line, so the limit below holds for the whole
    // section block and not just its text.
    for (const auto& l : lines(section)) total += l.size() + 1;
    longest = std::max(longest, total);
  }
  EXPECT_LE(longest, 32766u);
  ads_settings back;
  load_ads_ini(back, file.c_str());
  EXPECT_EQ(texts(back.keywords), texts(s.keywords));
  // Fewer keywords later: the second section goes.
  s.keywords.reset();
  store_ads_ini(s, file.c_str());
  EXPECT_EQ(get("Ads", "HtmlSections"), "AdBannerHtmlStrings");
  EXPECT_TRUE(lines("AdBannerHtmlStrings0").empty());
}

// Many keywords take many sections, and "HtmlSections" grows past any
// fixed buffer: every named section is read, and a store leaves none of the
// plug-in's keyword sections behind that it does not name.
TEST_F(ads_ini, every_named_section_is_read_and_none_is_left_unnamed) {
  std::string names = "AdBannerHtmlStrings";
  std::string text = "[AdBannerHtmlStrings]\nfirst\n";
  std::vector<std::string> expected{"first"};
  for (int i = 0; i < 600; ++i) {
    const std::string section = "AdBannerHtmlStrings" + std::to_string(i);
    names += ", " + section;
    text += "[" + section + "]\nk" + std::to_string(i) + "\n";
    expected.push_back("k" + std::to_string(i));
  }
  // The names come to 14309 characters: 19 for the first, then 22 to 24 for each of the 600 others
  // with its comma and blank.
  ASSERT_GT(names.size(), 10000u);
  // An orphan an earlier store left unnamed.
  text += "[AdBannerHtmlStrings900]\norphan\n[Ads]\nHtmlSections=" + names + "\n";
  ASSERT_TRUE(hbtest::write_file(file, text));
  ads_settings s;
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(texts(s.keywords), expected);
  store_ads_ini(s, file.c_str());
  ads_settings back;
  load_ads_ini(back, file.c_str());
  EXPECT_EQ(texts(back.keywords), expected);
  // Fewer keywords: only the one section stays.
  s.keywords.reset();
  s.keywords.append("one");
  store_ads_ini(s, file.c_str());
  EXPECT_EQ(get("Ads", "HtmlSections"), "AdBannerHtmlStrings");
  char all[1 << 16] = {};
  const DWORD got = GetPrivateProfileSectionNamesA(all, sizeof all, file.c_str());
  std::vector<std::string> keyword_sections;
  for (const char* p = all; p < all + got && *p; p += std::strlen(p) + 1)
    if (std::strncmp(p, "AdBannerHtmlStrings", 19) == 0) keyword_sections.emplace_back(p);
  // This covers the 600 named sections and also number 900, which "HtmlSections" did not name, so
  // the store cannot go by that list alone when it clears sections.
  EXPECT_EQ(keyword_sections, std::vector<std::string>{"AdBannerHtmlStrings"});
}

TEST_F(ads_ini, switches_are_written_in_the_spelling_found) {
  const struct {
    const char* found;
    uint8_t read;
    const char* written_as_off;
  } cases[] = {
      {"Y", 1, "n"}, {"1", 1, "0"}, {"TRUE", 1, "false"}, {"no", 0, "no"}, {"maybe", 1, "no"}};
  // The spelling in the file picks the word written back, so "TRUE" turns off as "false". "maybe"
  // is no known spelling: the switch keeps its default of 1 and is written as "no".
  for (const auto& c : cases) {
    put("Ads", "EnableAds", c.found);
    ads_settings s;
    load_ads_ini(s, file.c_str());
    EXPECT_EQ(s.EnableAds, c.read) << c.found;
    s.EnableAds = 0;
    store_ads_ini(s, file.c_str());
    EXPECT_EQ(get("Ads", "EnableAds"), c.written_as_off) << c.found;
  }
}

TEST_F(ads_ini, a_reset_skips_one_load) {
  put_lines("AdBannerHtmlStrings", {"one"});
  put("Ads", "HtmlSections", "AdBannerHtmlStrings");
  ads_settings s;
  // The flag works once: the first load leaves the list empty, and the second reads the section as
  // usual.
  s.skip_next_ini_load = 1;
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(s.keywords.count, 0);
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(texts(s.keywords), (std::vector<std::string>{"one"}));
}

TEST_F(ads_ini, foreign_html_sections_are_neither_read_nor_deleted) {
  put_lines("Web", {"host_list=kept"});
  put_lines("AdBannerHtmlStrings7", {"mine"});
  // Of these names only the one ending in a number is treated as the plug-in's own, so the store
  // empties that section and leaves "Web" alone.
  put("Ads", "HtmlSections", "Web, AdBannerHtmlStrings7, AdBannerHtmlStringsX");
  ads_settings s;
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(texts(s.keywords), (std::vector<std::string>{"mine"}));
  store_ads_ini(s, file.c_str());
  EXPECT_EQ(lines("Web"), (std::vector<std::string>{"host_list=kept"}));
  EXPECT_TRUE(lines("AdBannerHtmlStrings7").empty());
}

TEST_F(ads_ini, a_load_replaces_longer_and_shorter_lists_whole) {
  ads_settings few, many;
  for (const char* k : {"short", "a much longer keyword than before"}) few.keywords.append(k);
  few.trusted_servers.append("one.example");
  for (int i = 0; i < 50; ++i) many.keywords.append(("keyword" + std::to_string(i)).c_str());
  for (int i = 0; i < 5; ++i) many.trusted_servers.append(("t" + std::to_string(i)).c_str());
  const std::string few_file = file + ".few";
  store_ads_ini(few, few_file.c_str());
  store_ads_ini(many, file.c_str());
  ads_settings s;
  // The same object goes from 50 keywords to 2 and back to 50, and from 5 trusted servers to 1 and
  // back to 5, so entries left over from a longer list would show.
  for (ads_settings* from : {&many, &few, &many}) {
    load_ads_ini(s, from == &few ? few_file.c_str() : file.c_str());
    ads_settings_storage loaded(s), expected(*from);
    EXPECT_EQ(loaded.differs(&expected), 0);
    EXPECT_EQ(texts(s.keywords), texts(from->keywords));
    EXPECT_EQ(texts(s.trusted_servers), texts(from->trusted_servers));
  }
}

TEST_F(ads_ini, an_empty_trusted_list_leaves_its_section_empty) {
  put_lines("AdTrustedServers", {"old.example"});
  ads_settings s;
  store_ads_ini(s, file.c_str());
  char names[4096] = {};
  // An emptied section and a deleted one both give no lines, so the section names are needed to
  // show that the header is still there.
  const DWORD got = GetPrivateProfileSectionNamesA(names, sizeof names, file.c_str());
  bool listed = false;
  for (const char* p = names; p < names + got && *p; p += std::strlen(p) + 1)
    listed |= std::strcmp(p, "AdTrustedServers") == 0;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(lines("AdTrustedServers").empty());
}

TEST_F(ads_ini, trusted_servers_that_cannot_be_lines_are_skipped) {
  put_lines("AdTrustedServers", {"good.example", ";comment", "spaced name", "x=y"});
  ads_settings s;
  load_ads_ini(s, file.c_str());
  EXPECT_EQ(texts(s.trusted_servers), (std::vector<std::string>{"good.example", "x=y"}));
  // Added after the load, so its checks do not see these three and the store must leave them out
  // itself.
  s.trusted_servers.append("has blank");
  s.trusted_servers.append("[odd");
  s.trusted_servers.append("tab\tbed");
  store_ads_ini(s, file.c_str());
  EXPECT_EQ(lines("AdTrustedServers"), (std::vector<std::string>{"good.example", "x=y"}));
}

}  // namespace
