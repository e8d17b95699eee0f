// The .ini helpers: booleans, section lists, version stamps and failed writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "base/ini.h"
#include "hb_test.h"

namespace {

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override { file = hbtest::make_temp_dir("ini") + "/settings.ini"; }
  void put(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, file.c_str()));
  }
  std::string get(const char* section, const char* key) {
    char buf[4096] = {};
    GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, file.c_str());
    return buf;
  }
  std::string file;
};

std::vector<std::string> names_of(const ini_value_list& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.push_back(std::string(n->data->name.c_str()) + "=" + n->data->value.c_str());
  return out;
}

}  // namespace

TEST_F(IniTest, BooleansReadInEverySpelling) {
  struct row {
    const char* value;
    int expect;  // -1: the default
  };
  for (row r : {row{"yes", 1}, row{"YES", 1}, row{"y", 1}, row{"Y", 1}, row{"true", 1}, row{"TRUE", 1}, row{"1", 1},
                row{"no", 0}, row{"N", 0}, row{"False", 0}, row{"0", 0}, row{"2", -1}, row{"on", -1}, row{"", -1}}) {
    put("B", "k", r.value);
    for (bool def : {false, true}) {
      bool expect = r.expect < 0 ? def : r.expect == 1;
      EXPECT_EQ(ini_read_bool("B", "k", def, file.c_str()), expect) << r.value << " default " << def;
    }
  }
  EXPECT_TRUE(ini_read_bool("B", "missing", true, file.c_str()));
}

TEST_F(IniTest, BooleansKeepTheirSpellingFamily) {
  struct row {
    const char* found;
    bool value;
    const char* written;
  };
  for (row r : {row{"1", false, "0"}, row{"0", true, "1"}, row{"True", false, "false"}, row{"FALSE", true, "true"},
                row{"Y", false, "n"}, row{"n", true, "y"}, row{"yes", false, "no"}, row{"NO", true, "yes"},
                row{"", true, "yes"}, row{"maybe", false, "no"}}) {
    put("B", "k", r.found);
    EXPECT_TRUE(ini_write_bool("B", "k", r.value, file.c_str()));
    EXPECT_EQ(get("B", "k"), r.written) << r.found;
  }
  // A missing key is written as yes/no.
  EXPECT_TRUE(ini_write_bool("B", "fresh", false, file.c_str()));
  EXPECT_EQ(get("B", "fresh"), "no");
}

TEST_F(IniTest, WriteHelpersReportAFailedWrite) {
  std::string unwritable = hbtest::make_temp_dir("ro") + "/no/such/folder/x.ini";
  EXPECT_FALSE(ini_write_bool("B", "k", true, unwritable.c_str()));
  ini_section_version v{1, 2};
  EXPECT_FALSE(ini_write_section_version("S", &v, unwritable.c_str()));
  EXPECT_FALSE(ini_add_child("S", unwritable.c_str(), "Child"));
  ini_value_list list;
  auto* row = new ini_value();
  row->name = "a";
  row->value = "b";
  list.add(row);
  EXPECT_FALSE(ini_write_section_values("S", unwritable.c_str(), list));
  EXPECT_FALSE(ini_write_section("S", "a=b\0", unwritable.c_str(), true));
}

TEST_F(IniTest, SectionVersionStamps) {
  struct row {
    const char* value;
    int version;
    DWORD stamp;
  };
  for (row r : {row{"3, 0000001F", 3, 31}, row{"7", 7, 99}, row{"", 5, 99}, row{"12,ff", 12, 255}}) {
    if (*r.value) put("IniVersion", "IniSectionVer", r.value);
    else put("IniVersion", "IniSectionVer", nullptr);
    ini_section_version v{5, 99};
    EXPECT_TRUE(ini_read_section_version(nullptr, &v, file.c_str()));
    EXPECT_EQ(v.version, r.version) << r.value;
    EXPECT_EQ(v.stamp, r.stamp) << r.value;
  }
  ini_section_version w{4, 0xABC};
  EXPECT_TRUE(ini_write_section_version("Columns", &w, file.c_str()));
  EXPECT_EQ(get("Columns", "IniSectionVer"), "4, 00000ABC");
  ini_section_version v{};
  EXPECT_FALSE(ini_read_section_version("Columns", nullptr, file.c_str()));
  EXPECT_FALSE(ini_read_section_version("Columns", &v, nullptr));
  EXPECT_FALSE(ini_write_section_version("Columns", nullptr, file.c_str()));
}

TEST_F(IniTest, SectionsSkipCommentsAndLinesWithoutEquals) {
  hbtest::write_file(file, "[S]\r\na=1\r\n;c=2\r\nplain\r\nb = x=y\r\n[T]\r\nz=9\r\n");
  ini_value_list list;
  EXPECT_TRUE(ini_read_section("S", file.c_str(), list));
  auto pairs = names_of(list);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], "a=1");
  EXPECT_EQ(pairs[1].substr(0, 1), "b");
  EXPECT_FALSE(ini_read_section(nullptr, file.c_str(), list));

  string_list sections;
  EXPECT_TRUE(ini_read_section_names(file.c_str(), sections));
  ASSERT_EQ(sections.count, 2);
  EXPECT_STREQ(sections.first->data.c_str(), "S");
  EXPECT_STREQ(sections.last->data.c_str(), "T");
}

TEST_F(IniTest, LongSectionsAreReadWhole) {
  // Far beyond the 16 KB a first read takes.
  std::string text = "[Big]\r\n";
  for (int i = 0; i < 2000; ++i) text += "key" + std::to_string(i) + "=value number " + std::to_string(i) + "\r\n";
  hbtest::write_file(file, text);
  ini_value_list list;
  ASSERT_TRUE(ini_read_section("Big", file.c_str(), list));
  ASSERT_EQ(list.count, 2000);
  EXPECT_STREQ(list.last->data->name.c_str(), "key1999");
  EXPECT_STREQ(list.last->data->value.c_str(), "value number 1999");
  // The same lines as one block, each ended by a NUL, the whole by two.
  const std::vector<char> block = ini_read_section_text("Big", file.c_str());
  ASSERT_GE(block.size(), 2u);
  ASSERT_EQ(block.back(), '\0');
  std::vector<std::string> lines;
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) lines.emplace_back(line);
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_EQ(lines.front(), "key0=value number 0");
  EXPECT_EQ(lines.back(), "key1999=value number 1999");
  EXPECT_EQ(ini_read_section_text(nullptr, file.c_str()), std::vector<char>(2, '\0'));
}

TEST_F(IniTest, WriteSectionValuesAndWholeSections) {
  ini_value_list list;
  for (const char* n : {"one", "two"}) {
    auto* row = new ini_value();
    row->name = n;
    row->value = "v";
    list.add(row);
  }
  EXPECT_TRUE(ini_write_section_values("W", file.c_str(), list));
  EXPECT_EQ(get("W", "two"), "v");

  EXPECT_TRUE(ini_write_section("W", "fresh=1\0", file.c_str(), false));
  EXPECT_EQ(get("W", "fresh"), "<missing>");  // had lines: untouched
  EXPECT_TRUE(ini_write_section("E", "fresh=1\0", file.c_str(), false));
  EXPECT_EQ(get("E", "fresh"), "1");
  EXPECT_TRUE(ini_write_section("W", "only=2\0", file.c_str(), true));
  EXPECT_EQ(get("W", "one"), "<missing>");
  EXPECT_EQ(get("W", "only"), "2");
  EXPECT_FALSE(ini_write_section("W", nullptr, file.c_str(), true));
}

TEST_F(IniTest, ChildListComparesWholeNames) {
  struct row {
    const char* before;
    const char* child;
    const char* after;
  };
  for (row r : {row{"Logs,Other", "Log", "Logs,Other,Log"}, row{"Logs, Log ,Other", "log", "Logs, Log ,Other"},
                row{"", "First", "First"}, row{"A", "a", "A"}, row{"Alpha", "Alp", "Alpha,Alp"}}) {
    if (*r.before) put("P", "Childs", r.before);
    else put("P", "Childs", nullptr);
    EXPECT_TRUE(ini_add_child("P", file.c_str(), r.child));
    EXPECT_EQ(get("P", "Childs"), r.after) << r.before << " + " << r.child;
  }
  EXPECT_FALSE(ini_add_child("P", file.c_str(), nullptr));
}

TEST_F(IniTest, FileExistsMatchesWildcards) {
  std::string dir = std::filesystem::path(file).parent_path().string();
  hbtest::write_file(dir + "/presets.en", "x");
  EXPECT_TRUE(file_exists((dir + "/presets.en").c_str()));
  EXPECT_TRUE(file_exists((dir + "/presets.*").c_str()));
  EXPECT_TRUE(file_exists((dir + "/pre?ets.en").c_str()));
  EXPECT_FALSE(file_exists((dir + "/presets.de").c_str()));
  EXPECT_FALSE(file_exists(nullptr));
}

TEST_F(IniTest, SimpleParserReplacesTheFirstListedName) {
  hbtest::write_file(file, "[one]\r\nA1=x\r\n;skip=1\r\n[two]\r\nB1=y\r\n");
  simple_parser parser;
  EXPECT_TRUE(parser.load(file.c_str()));
  ASSERT_EQ(parser.values.count, 2);
  struct row {
    const char* text;
    const char* expect;
  };
  for (row r : {row{"B1A1", "B1x"}, row{"A1A1", "xA1"}, row{"only B1", "only y"}, row{"none", "none"}, row{"", ""}})
    EXPECT_STREQ(parser.expand(r.text).c_str(), r.expect) << r.text;
  EXPECT_STREQ(parser.expand(nullptr).c_str(), "");
  std::string long_text(1025, 'A');
  long_text += "A1";
  EXPECT_EQ(parser.expand(long_text.c_str()).c_str(), long_text);
  EXPECT_TRUE(parser.load(nullptr));
  EXPECT_EQ(parser.values.count, 0);
}

TEST(RegReadString, DefaultValueOrTheGivenDefault) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("de"), 3), ERROR_SUCCESS);
  RegCloseKey(key);
  const char* lang = "Software\\Quellor\\Harbelt Firewall\\Language";
  EXPECT_STREQ(reg_read_string(HKEY_LOCAL_MACHINE, lang, "en").c_str(), "de");
  EXPECT_STREQ(reg_read_string(HKEY_LOCAL_MACHINE, "Software\\Missing", "en").c_str(), "en");
  EXPECT_STREQ(reg_read_string(HKEY_LOCAL_MACHINE, "Software\\Missing", nullptr).c_str(), "");
  EXPECT_STREQ(reg_read_string(nullptr, lang, "en").c_str(), "en");
  EXPECT_STREQ(reg_read_string(HKEY_LOCAL_MACHINE, nullptr, "en").c_str(), "en");
}
