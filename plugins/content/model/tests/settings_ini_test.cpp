// The .ini forms of the settings: "host_list" written and read back, its
// key and flag rules, and the older layout's lines and conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "settings_ini.h"

namespace {

// Gives the thirteen-character state code, one character per item, so a position in the string is
// an item's index: ActiveX is at 1, flash at 4, popups at 12. In the codes below 0 leaves the item
// to "*", 1 permits, 2 prompts and 3 blocks.
std::string code_of(const host_config& config) {
  char buffer[100];
  config.write_state_code(buffer, sizeof buffer);
  return buffer;
}

// Holds the path of one .ini file per test. Tests fill it through put() or store_settings_ini(),
// read it back through load(), and look at the raw text through lines().
class settings_ini : public ::testing::Test {
 protected:
  // Sets the path without creating the file; the missing-file test depends on nothing being
  // written here.
  void SetUp() override { file = hbtest::make_temp_dir("cg_ini") + "/harbelt.ini"; }
  // The API creates the file on the first write. A failed assertion leaves just this helper, not
  // the calling test, which then goes on without the key.
  void put(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, file.c_str()));
  }
  // A section's lines in file order.
  std::vector<std::string> lines(const char* section) {
    // The API fills the block with "key=value" strings, each ended by a NUL, and a further NUL
    // after the last. The loop below stops at that empty string, so a missing section gives an
    // empty vector.
    std::vector<char> block(1 << 16);
    GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), file.c_str());
    std::vector<std::string> out;
    for (const char* p = block.data(); *p; p += std::strlen(p) + 1) out.emplace_back(p);
    return out;
  }
  // Returns whether the older layout was converted, not whether the load succeeded.
  bool load(site_settings& s) {
    bool converted = false;
    load_settings_ini(s, file.c_str(), converted);
    return converted;
  }
  std::string file;
};

// The sites are added in reverse name order and the section already holds keys, so the expected
// lines show both the sorting and the replacement of the old content.
TEST_F(settings_ini, store_writes_sites_in_name_order_then_the_reserved_keys) {
  site_settings s;
  s.sites.add_site("zeta.example")->set_state(content_item::flash, item_state::block);
  s.sites.add_site("Alpha.example");
  s.web.set_state(content_item::activex, item_state::prompt);
  s.mail_filtering = false;
  s.new_site = true;
  // Neither line may survive: the stale site is not in the settings, and the old flag must come
  // back as "yes" in its place after the sites.
  put("host_list", "stale.example", "3333333333333");
  put("host_list", "_enable_www_filtering", "0");
  EXPECT_EQ(store_settings_ini(s, file.c_str()), 1);
  const std::vector<std::string> expected = {
      "Alpha.example=0000000000000", "zeta.example=0000300000000", "_default=1211111111111",
      "_mailnews=1111111111111",     "_new_site_flag=yes",          "_enable_www_filtering=yes",
      "_enable_mail_filtering=no",
  };
  EXPECT_EQ(lines("host_list"), expected);

  site_settings back;
  EXPECT_FALSE(load(back));
  EXPECT_EQ(back.sites.count(), 2);
  // The lookup ignores case: the entry was stored as "zeta.example".
  EXPECT_EQ(code_of(*back.sites.find("ZETA.example")), "0000300000000");
  EXPECT_EQ(back.web.differs(&s.web), 0);
  EXPECT_EQ(back.mail.differs(&s.mail), 0);
  EXPECT_TRUE(back.new_site);
  EXPECT_TRUE(back.web_filtering);
  EXPECT_FALSE(back.mail_filtering);
}

// The settings are changed away from their defaults first, so the values checked afterwards must
// come from the load and not from the constructor.
TEST_F(settings_ini, a_missing_file_gives_the_defaults) {
  site_settings s;
  s.sites.add_site("old.example");
  s.new_site = true;
  s.web_filtering = s.mail_filtering = false;
  s.web.parse_state_code("3333333333333");
  EXPECT_FALSE(load(s));
  EXPECT_EQ(s.sites.count(), 0);
  EXPECT_EQ(code_of(s.web), "1111111111111");
  EXPECT_FALSE(s.new_site);
  EXPECT_TRUE(s.web_filtering);
  EXPECT_TRUE(s.mail_filtering);
}

TEST_F(settings_ini, keys_are_read_by_the_rules_of_the_section) {
  put("host_list", "_unknown", "3333333333333");
  put("host_list", "http://Site.example", "3000000000000");
  put("host_list", "SITE.EXAMPLE", "0300000000000");  // the later one of another case wins
  put("host_list", "bad name", "3333333333333");      // no rule could carry it
  // An empty value still lists the site, with every item left to "*".
  put("host_list", "ok.example", "");
  site_settings s;
  load(s);
  ASSERT_EQ(s.sites.count(), 2);
  host_config* site = s.sites.find("site.example");
  ASSERT_NE(site, nullptr);
  EXPECT_STREQ(site->get_name(), "SITE.EXAMPLE");
  // The later line replaces the states as well as the name; had the two been merged, the code
  // would start with 33.
  EXPECT_EQ(code_of(*site), "0300000000000");
  EXPECT_EQ(code_of(*s.sites.find("ok.example")), "0000000000000");
  EXPECT_EQ(s.sites.find("bad name"), nullptr);
}

// A missing, empty or unknown value gives the flag's default, which is off for the new-site flag
// and on for both filtering flags. The "maybe" row shows the two defaults side by side.
TEST_F(settings_ini, flags_follow_their_own_defaults) {
  const struct {
    const char* value;  // null: key missing
    bool new_site;
    bool filtering;
  } cases[] = {
      {nullptr, false, true}, {"yes", true, true}, {"Y", true, true},     {"TRUE", true, true},
      {"1", true, true},      {"no", false, false}, {"N", false, false}, {"False", false, false},
      {"0", false, false},    {"maybe", false, true}, {"", false, true},
  };
  for (const auto& c : cases) {
    // A null key deletes the whole section, so no case sees the flags of the one before it.
    WritePrivateProfileStringA("host_list", nullptr, nullptr, file.c_str());
    for (const char* key : {"_new_site_flag", "_enable_www_filtering", "_enable_mail_filtering"})
      if (c.value) put("host_list", key, c.value);
    site_settings s;
    load(s);
    EXPECT_EQ(s.new_site, c.new_site) << (c.value ? c.value : "missing");
    EXPECT_EQ(s.web_filtering, c.filtering) << (c.value ? c.value : "missing");
    EXPECT_EQ(s.mail_filtering, c.filtering) << (c.value ? c.value : "missing");
  }
}

// The older values 0, 1 and 2 become the states 3, 1 and 2, and Scrpt sets two items: "AX=0
// Scrpt=1" gives 3 at index 1 and 1 at indexes 8 and 9. The entry is made before its settings are
// read, and a fault ends the line but keeps what was already applied, so "AX=0 Flash=0 Rfr=0"
// blocks ActiveX and never reaches Rfr.
TEST(legacy_line, settings_apply_through_the_keyword_and_value_tables) {
  const struct {
    const char* line;
    int fault;
    const char* code;  // of site.example afterwards; null: no entry
  } cases[] = {
      {"\"site.example\" AX=0 Scrpt=1", 0, "0300000011000"},
      {"\"http://site.example\",cookies:1;rfr=0,popup=2,jappl=5", 0, "1003000000002"},  // 5: unchanged
      {"\"site.example\" AX", 0, "0000000000000"},          // a keyword to the end: stop, quietly
      {"\"site.example\"", 0, "0000000000000"},
      {"site.example AX=0", legacy_fault::no_opening_quote, nullptr},
      {"\"site.example AX=0", legacy_fault::no_closing_quote, nullptr},
      {"\"site.example\" AX=0 Rfr=x", legacy_fault::no_number, "0300000000000"},
      {"\"site.example\" AX=99999999999999999999", legacy_fault::bad_number, "0000000000000"},
      {"\"site.example\" AX=0 Flash=0 Rfr=0", legacy_fault::unknown_keyword, "0300000000000"},
      {"\"bad name\" AX=0", 0, nullptr},
  };
  for (const auto& c : cases) {
    site_settings s;
    EXPECT_EQ(parse_legacy_line(s, c.line), c.fault) << c.line;
    const host_config* site = s.sites.find("site.example");
    if (!c.code) {
      // Counts the whole list, so an entry under some other name would fail too.
      EXPECT_EQ(s.sites.count(), 0) << c.line;
      continue;
    }
    ASSERT_NE(site, nullptr) << c.line;
    // Prompt is stored as it came, though a site never offers it: '#'.
    std::string code = code_of(*site);
    // Checks the stored state before replacing the character, so a '#' with any other cause still
    // fails the comparison.
    if (site->get_state(content_item::popups) == item_state::prompt) code[12] = '2';
    EXPECT_EQ(code, c.code) << c.line;
  }
}

// "*" and "@mail", the latter in any case, select the two built-in configurations and add no site.
TEST(legacy_line, names_the_default_and_mail_configurations) {
  site_settings s;
  EXPECT_EQ(parse_legacy_line(s, "\"*\" Cookies=0"), 0);
  EXPECT_EQ(parse_legacy_line(s, "\"@MAIL\" Popup=0 AX=2"), 0);
  EXPECT_EQ(code_of(s.web), "3111111111111");
  EXPECT_EQ(code_of(s.mail), "1211111111113");
  EXPECT_EQ(s.sites.count(), 0);
  // Only the first 1023 characters count: a setting beyond them is dropped.
  std::string long_line = "\"*\" " + std::string(1030, ' ') + "AX=0";
  // The setting starts at offset 4 + 1030 = 1034, past the limit, and the cut is not reported as a
  // fault.
  EXPECT_EQ(parse_legacy_line(s, long_line.c_str()), 0);
  EXPECT_EQ(s.web.get_state(content_item::activex), item_state::permit);
}

TEST_F(settings_ini, the_older_layout_is_converted_and_removed) {
  put("Web", "Enabled", "1");
  put("Web", "WWWPages", "\"*\" AX=2 Cookies=0");
  put("Web", "MailNews", "\"@mail\" Scrpt=0 \"x\"");
  put("Web\\Sites", "1", "\"http://news.example\" AX=0 Scrpt=1");
  put("Web\\Sites", "2", "no quotes here");
  put("Web\\Sites", "3", "\"shop.example\" JAppl=0 Bogus=1 Rfr=0");
  put("host_list", "ignored.example", "3333333333333");
  put("host_list", "_enable_mail_filtering", "no");
  site_settings s;
  EXPECT_TRUE(load(s));
  EXPECT_EQ(code_of(s.web), "3211111111111");
  EXPECT_EQ(code_of(s.mail), "1111111133111");
  ASSERT_EQ(s.sites.count(), 2);
  EXPECT_EQ(code_of(*s.sites.find("news.example")), "0300000011000");
  EXPECT_EQ(code_of(*s.sites.find("shop.example")), "0030000000000");
  EXPECT_FALSE(s.mail_filtering);
  EXPECT_TRUE(lines("Web").empty());
  EXPECT_TRUE(lines("Web\\Sites").empty());
  // Starts as true to show that the load itself writes false once the older sections are gone.
  bool converted = true;
  load_settings_ini(s, file.c_str(), converted);
  EXPECT_FALSE(converted);
}

}  // namespace
