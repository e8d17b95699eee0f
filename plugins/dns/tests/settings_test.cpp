// Tests of the DNS cache settings: the .ini spellings and limits, the
// exclusion sections, the storage round trip and its failures, the archive.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <afx.h>

#include "dns_settings.h"
#include "hb_test.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

std::vector<std::string> texts(const string_list_ex& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.emplace_back(n->data);
  return out;
}

std::string ini_value(const std::string& path, const char* section, const char* key) {
  char value[64] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, path.c_str());
  return value;
}

std::vector<std::string> ini_lines(const std::string& path, const char* section) {
  // One mebibyte, well above the largest section written here: 3000 sites with their NULs take
  // 61890 bytes. A smaller block would cut the list.
  std::vector<char> block(1 << 20);
  GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), path.c_str());
  std::vector<std::string> out;
  // The section comes back as strings each ended by a NUL, with one more NUL after the last, so an
  // empty string ends the walk. The block starts zeroed, and an empty section gives no lines.
  for (const char* p = block.data(); *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

class dns_ini : public ::testing::Test {
 protected:
  // A folder of its own for each test, so the file numbers can start at 0 again without meeting
  // files from another test.
  void SetUp() override { folder = hbtest::make_temp_dir("dns_ini") + "/"; }
  // Gives a new file on each call, 0.ini, 1.ini and so on, so a case does not find keys left by
  // the one before.
  std::string write(const std::string& text) {
    const std::string path = folder + std::to_string(files++) + ".ini";
    // The stream is a temporary: it is closed at the end of this statement, and the text is in the
    // file before the path is returned.
    std::ofstream(path) << text;
    return path;
  }
  std::string folder;
  int files = 0;
};

TEST_F(dns_ini, booleans_are_read_in_every_spelling_and_written_in_the_one_found) {
  // A value that is not a known spelling, such as an empty one, "maybe" or "01", leaves the
  // setting at 1 and is replaced by "no" or "yes", as for a missing key. Known spellings keep
  // their pair but not their case: "FaLsE" comes back as "false".
  const struct {
    const char* found;  // nullptr: no key
    uint8_t loaded;     // into a setting that was 1
    const char* written_off;
    const char* written_on;
  } cases[] = {
      {"FaLsE", 0, "false", "true"}, {"Y", 1, "n", "y"},    {nullptr, 1, "no", "yes"}, {"1", 1, "0", "1"},
      {"0", 0, "0", "1"},           {"no", 0, "no", "yes"}, {"TRUE", 1, "false", "true"},
      {"", 1, "no", "yes"},          {"maybe", 1, "no", "yes"}, {"01", 1, "no", "yes"},
  };
  for (const auto& c : cases) {
    const std::string path =
        write(c.found ? std::string("[DNS]\r\nEnabled=") + c.found + "\r\nCheckCount=" + c.found + "\r\n" : "");
    dns_settings s;
    ASSERT_TRUE(s.load_ini(path.c_str()));
    EXPECT_EQ(s.Enabled, c.loaded) << (c.found ? c.found : "(none)");
    EXPECT_EQ(s.CheckCount, c.loaded) << (c.found ? c.found : "(none)");
    s.Enabled = 0;
    // Stored into the file it was loaded from, because the spelling is taken from the value found
    // there. The second store below finds what this one wrote: after "n" it must choose "y".
    ASSERT_TRUE(s.store_ini(path.c_str()));
    EXPECT_EQ(ini_value(path, "DNS", "Enabled"), c.written_off);
    s.Enabled = 1;
    ASSERT_TRUE(s.store_ini(path.c_str()));
    EXPECT_EQ(ini_value(path, "DNS", "Enabled"), c.written_on);
  }
}

TEST_F(dns_ini, numbers_keep_the_current_value_when_missing_and_are_clamped) {
  // 4294967295 is -1 as a signed 32-bit number and so ends at 0, like the -5. A value one above
  // the upper limit is brought down to it, and the limits themselves pass unchanged. The empty row
  // shows the defaults, 100 and 7.
  const struct {
    const char* line;
    int32_t count, days;
  } cases[] = {
      {"MaxRecordsCount=250\r\nExpireDays=30", 250, 30},
      {"", 100, 7},
      {"MaxRecordsCount=4294967295\r\nExpireDays=-5", 0, 0},
      {"MaxRecordsCount=100001\r\nExpireDays=101", 100000, 100},
      {"MaxRecordsCount=100000\r\nExpireDays=100", 100000, 100},
  };
  for (const auto& c : cases) {
    const std::string path = write(std::string("[DNS]\r\n") + c.line + "\r\nSortColumn=1\r\n");
    dns_settings s;
    ASSERT_TRUE(s.load_ini(path.c_str()));
    EXPECT_EQ(s.MaxRecordsCount, c.count) << c.line;
    EXPECT_EQ(s.ExpireDays, c.days) << c.line;
    EXPECT_EQ(s.SortColumn, 1);
  }
  dns_settings s;
  s.MaxRecordsCount = 12345;
  s.ExpireDays = 9;
  s.SortColumn = 1;
  const std::string path = write("");
  ASSERT_TRUE(s.store_ini(path.c_str()));
  EXPECT_EQ(ini_value(path, "DNS", "MaxRecordsCount"), "12345");
  EXPECT_EQ(ini_value(path, "DNS", "ExpireDays"), "9");
  EXPECT_EQ(ini_value(path, "DNS", "SortColumn"), "1");
  // dns_level is a field of the settings but is not written to the .ini file.
  EXPECT_EQ(ini_value(path, "DNS", "dns_level"), "<none>");
}

TEST_F(dns_ini, exclusions_are_read_and_written_whole_and_lines_that_cannot_be_sites_are_skipped) {
  dns_settings s;
  std::vector<std::string> sites;
  // Far more than 32000 bytes of sites.
  for (int i = 0; i < 3000; ++i) sites.push_back("site" + std::to_string(i) + ".example.com");
  for (const std::string& site : sites) s.DnsExclusion.append(site.c_str());
  // These two go into the list but must not reach the file: the first holds a blank, and the
  // second would be read as the start of a new section.
  s.DnsExclusion.append("has blank");
  s.DnsExclusion.append("[section]");
  const std::string path = write("");
  ASSERT_TRUE(s.store_ini(path.c_str()));
  EXPECT_EQ(ini_lines(path, "DnsExclusion"), sites);

  dns_settings back;
  // Must be gone after the load, which replaces the list and does not add to it.
  back.DnsExclusion.append("replaced.example");
  ASSERT_TRUE(back.load_ini(path.c_str()));
  EXPECT_EQ(texts(back.DnsExclusion), sites);

  const std::string odd = write("[DnsExclusion]\r\na.example\r\n;comment\r\nb.example\r\n");
  // The same object is loaded again, so the 3000 sites must also give way to these two. The line
  // that starts with a semicolon is not taken as a site.
  ASSERT_TRUE(back.load_ini(odd.c_str()));
  EXPECT_EQ(texts(back.DnsExclusion), (std::vector<std::string>{"a.example", "b.example"}));

  // An empty list empties the section.
  back.DnsExclusion.clear();
  ASSERT_TRUE(back.store_ini(odd.c_str()));
  EXPECT_TRUE(ini_lines(odd, "DnsExclusion").empty());
}

TEST(dns_exclusion, only_sites_that_can_be_lines_fit) {
  const struct {
    // Blanks and control characters, among them 0x7F, are refused wherever they stand. A bracket
    // or semicolon is refused at the start but allowed later, as in "x;y" and "x[". Bytes above
    // 0x7F are allowed.
    const char* site;
    bool fits;
  } cases[] = {{"www.example.com", true}, {"", false},       {"a b", false},   {"[x", false},
               {";x", false},             {"x;y", true},     {"a\tb", false},  {"a\x7f", false},
               {"x[", true},              {"\xc3\xa9.example", true}};
  for (const auto& c : cases) EXPECT_EQ(exclusion_fits(c.site), c.fits) << c.site;
}

// Moves the settings away from their defaults, such as 150 against 100 records, 23 against 7 days
// and level 9 against 4, so that a field left out by a store, load or copy shows up as a
// difference.
void fill_non_defaults(dns_settings& s) {
  s.CheckExpire = s.CheckCount = s.Enabled = s.BlockInvalidDns = s.NotifyInvalidDns = 0;
  s.MaxRecordsCount = 150;
  s.ExpireDays = 23;
  s.SortColumn = 1;
  s.dns_data = 0;
  s.dns_level = 9;
  s.dns_length = 77;
  for (const char* site : {"one.example", "two.example", "three.example", "four.example"})
    s.DnsExclusion.append(site);
}

TEST(dns_storage, store_then_load_gives_the_same_settings) {
  rule_storage_mem storage;
  dns_settings stored;
  fill_non_defaults(stored);
  ASSERT_TRUE(stored.store(&storage, nullptr));
  dns_settings loaded;
  loaded.DnsExclusion.append("replaced.example");
  ASSERT_TRUE(loaded.load(&storage, nullptr));
  EXPECT_EQ(loaded.differs(&stored), 0);
  // These three are compared one by one because differs does not look at them all: the assign test
  // below gets 0 from it while dns_level is 4 on one side and 9 on the other.
  EXPECT_EQ(loaded.dns_data, 0);
  EXPECT_EQ(loaded.dns_level, 9u);
  EXPECT_EQ(loaded.dns_length, 77u);
  EXPECT_EQ(texts(loaded.DnsExclusion), texts(stored.DnsExclusion));

  // The stored widths.
  rule_storage::section section = nullptr;
  ASSERT_TRUE(storage.open_section("dnsstore", nullptr, &section, storage_flag::read_value, nullptr));
  // The switches and dns_data take one byte and the numbers four. A changed width would alter the
  // stored form even if the round trip above still passed.
  const struct {
    const char* name;
    unsigned size;
  } widths[] = {{"CheckExpire", 1},     {"CheckCount", 1}, {"Enabled", 1},  {"MaxRecordsCount", 4},
                {"ExpireDays", 4},      {"SortColumn", 4}, {"BlockInvalidDns", 1},
                {"NotifyInvalidDns", 1}, {"dns_data", 1},  {"dns_level", 4}, {"dns_length", 4}};
  for (const auto& w : widths) {
    unsigned size = 0;
    // A null buffer of size 0 asks for the size alone.
    ASSERT_TRUE(storage.get_value(w.name, section, nullptr, 0, &size, storage_flag::read_value, nullptr)) << w.name;
    EXPECT_EQ(size, w.size) << w.name;
  }
  storage.close_section(section);
}

TEST(dns_storage, loaded_limits_are_clamped_and_unfit_exclusions_skipped) {
  rule_storage_mem storage;
  dns_settings stored;
  // The store call accepts these values. What is checked is that they are within range once they
  // have been loaded again.
  stored.MaxRecordsCount = -1;
  stored.ExpireDays = 1000;
  stored.DnsExclusion.append("good.example");
  stored.DnsExclusion.append("bad one");
  stored.DnsExclusion.append("");
  ASSERT_TRUE(stored.store(&storage, nullptr));
  dns_settings loaded;
  ASSERT_TRUE(loaded.load(&storage, nullptr));
  EXPECT_EQ(loaded.MaxRecordsCount, 0);
  EXPECT_EQ(loaded.ExpireDays, 100);
  EXPECT_EQ(texts(loaded.DnsExclusion), std::vector<std::string>{"good.example"});
}

TEST(dns_storage, load_without_the_section_fails_after_the_reset) {
  rule_storage_mem storage;
  dns_settings s;
  fill_non_defaults(s);
  // A false result does not mean that the object is untouched: the fields checked below are back
  // at their defaults.
  EXPECT_FALSE(s.load(&storage, nullptr));
  EXPECT_EQ(s.MaxRecordsCount, 100);
  EXPECT_EQ(s.ExpireDays, 7);
  EXPECT_EQ(s.Enabled, 1);
  EXPECT_EQ(s.SortColumn, 0);
  EXPECT_EQ(s.DnsExclusion.count, 0);
  // dns_data, dns_level and dns_length keep their values.
  EXPECT_EQ(s.dns_level, 9u);
}

TEST(dns_storage, assign_and_differs_take_only_settings_objects) {
  dns_settings a, b;
  fill_non_defaults(a);
  EXPECT_EQ(b.differs(&a), 1);
  EXPECT_FALSE(b.assign(&a));  // copy_from answers false even when it copies
  EXPECT_EQ(b.differs(&a), 0);
  EXPECT_EQ(b.dns_level, 4u);  // not copied

  // An object of another class. Assigning it changes nothing and comparing with it gives 0, so a 0
  // from differs means equal only between two settings objects.
  string_list_ex other;
  dns_settings c;
  EXPECT_FALSE(c.assign(&other));
  EXPECT_EQ(c.MaxRecordsCount, 100);
  EXPECT_EQ(c.differs(&other), 0);

  const struct {
    void (*change)(dns_settings&);
  } changes[] = {{[](dns_settings& s) { s.SortColumn = 5; }},
                 {[](dns_settings& s) { s.NotifyInvalidDns = 1; }},
                 {[](dns_settings& s) { s.DnsExclusion.append("x.example"); }}};
  for (const auto& c2 : changes) {
    dns_settings d;
    // Starts from a copy equal to a, so the one change made next must be what turns the answer to
    // 1.
    d.assign(&a);
    c2.change(d);
    EXPECT_EQ(d.differs(&a), 1);
  }
}

TEST(dns_archive, holds_the_limits_and_the_switches) {
  dns_settings stored;
  stored.MaxRecordsCount = 300;
  stored.ExpireDays = 12;
  stored.CheckExpire = 1;
  stored.CheckCount = 0;
  stored.Enabled = 1;
  CMemFile file;
  {
    // The archive buffers its output. The inner block destroys it, which writes the bytes to the
    // file before the length is read.
    CArchive ar(&file, CArchive::store);
    stored.serialize(ar);
  }
  ASSERT_EQ(file.GetLength(), 16u);
  file.SeekToBegin();
  DWORD words[4] = {};
  file.Read(words, sizeof words);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 300u);
  EXPECT_EQ(words[2], 12u);
  // The switches share one word: CheckExpire and Enabled are on and give 1 + 4. CheckCount, which
  // is off, is the bit of value 2, as the load below confirms.
  EXPECT_EQ(words[3], 5u);

  // The first word is skipped; the limits are clamped.
  BYTE bytes[16] = {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 50, 0, 0, 0, 2, 0, 0, 0};
  CMemFile in(bytes, sizeof bytes);
  CArchive ar(&in, CArchive::load);
  dns_settings loaded;
  loaded.serialize(ar);
  EXPECT_EQ(loaded.MaxRecordsCount, 0);
  EXPECT_EQ(loaded.ExpireDays, 50);
  EXPECT_EQ(loaded.CheckExpire, 0);
  EXPECT_EQ(loaded.CheckCount, 1);
  EXPECT_EQ(loaded.Enabled, 0);
}

}  // namespace
