// Reading private profiles: values, defaults, lists, truncation and integers.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

namespace {

const char kIni[] =
    "; settings of the log\n"
    "[General]\n"
    "  Name  =  Value with blanks  \n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Mismatch=\"abc'\n"
    "Empty=\n"
    "NoEquals line\n"
    ";comment=1\n"
    "\n"
    "[Other]\r\n"
    "k=v\r\r\n"
    "[Dups]\n"
    "Dup=first\n"
    "dup=second\n"
    "[general]\n"
    "Extra=1\n";

class ProfileRead : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = hbtest::make_temp_dir("ini") + "/hb_log.ini";
    ASSERT_TRUE(hbtest::write_file(path_, kIni));
  }
  std::string path_;
};

std::string as_list(const char* buf, DWORD n) { return std::string(buf, n); }

// A literal with its embedded NULs.
#define BYTES(s) std::string(s, sizeof(s) - 1)

TEST_F(ProfileRead, ValuesFollowThePlatformRules) {
  struct row {
    const char* section;
    const char* key;
    const char* def;
    const char* want;
  } rows[] = {
      {"General", "Name", "d", "Value with blanks"},  // blanks around key and value trimmed
      {"GENERAL", "nAmE", "d", "Value with blanks"},  // names without case
      {"General", "Quoted", "d", "  spaced  "},       // matching quotes go, inner blanks stay
      {"General", "Single", "d", "x"},
      {"General", "Mismatch", "d", "\"abc'"},         // quotes that do not match stay
      {"General", "Empty", "d", ""},                  // an empty value is not the default
      {"General", "Missing", "def", "def"},
      {"General", "Missing", "def  ", "def"},         // the default loses trailing blanks
      {"General", "Missing", nullptr, ""},
      {"Nowhere", "Name", "d", "d"},
      {"General", "NoEquals line", "d", "d"},         // a line without "=" is no key
      {"General", ";comment", "d", "d"},
      {"Dups", "DUP", "d", "first"},                  // the first of a name wins
      {"General", "Extra", "d", "d"},                 // and so does the first section
      {"Other", "k", "d", "v"},                       // CR LF lines, CRs doubled too
  };
  for (const row& r : rows) {
    char buf[64];
    memset(buf, 'x', sizeof buf);
    DWORD n = GetPrivateProfileStringA(r.section, r.key, r.def, buf, sizeof buf, path_.c_str());
    EXPECT_STREQ(buf, r.want) << r.section << "/" << r.key;
    EXPECT_EQ(n, strlen(r.want)) << r.section << "/" << r.key;
  }
}

TEST_F(ProfileRead, MissingFileGivesTheDefault) {
  char buf[16];
  std::string missing = hbtest::make_temp_dir("ini") + "/none.ini";
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "fallback", buf, sizeof buf, missing.c_str()), 8u);
  EXPECT_STREQ(buf, "fallback");
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 17, missing.c_str()), 17u);
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, sizeof buf, missing.c_str()), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 0);
}

TEST_F(ProfileRead, ListsAreNulSeparatedAndEndWithDoubleNul) {
  char buf[128];
  memset(buf, 'x', sizeof buf);
  DWORD n = GetPrivateProfileStringA(nullptr, "ignored", "d", buf, sizeof buf, path_.c_str());
  EXPECT_EQ(as_list(buf, n + 1), BYTES("General\0Other\0Dups\0\0"));
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, sizeof buf, path_.c_str()), n);

  n = GetPrivateProfileStringA("other", nullptr, "d", buf, sizeof buf, path_.c_str());
  EXPECT_EQ(as_list(buf, n + 1), BYTES("k\0\0"));
  n = GetPrivateProfileStringA("General", nullptr, "d", buf, sizeof buf, path_.c_str());
  EXPECT_EQ(as_list(buf, n + 1), BYTES("Name\0Quoted\0Single\0Mismatch\0Empty\0\0"));

  // Section reads: "key=value" trimmed (quotes kept), other lines whole, blank lines left out.
  n = GetPrivateProfileSectionA("general", buf, sizeof buf, path_.c_str());
  EXPECT_EQ(as_list(buf, n + 1), BYTES("Name=Value with blanks\0Quoted=\"  spaced  \"\0Single='x'\0"
                                             "Mismatch=\"abc'\0Empty=\0NoEquals line\0;comment=1\0\0"));
  EXPECT_EQ(GetPrivateProfileSectionA("Nowhere", buf, sizeof buf, path_.c_str()), 0u);
}

TEST_F(ProfileRead, TruncationCounts) {
  struct row {
    const char* section;  // null: the section list
    const char* key;
    DWORD size;
    DWORD want_n;
    std::string want;  // the bytes up to and including the last NUL written
  } rows[] = {
      {"General", "Name", 5, 4, BYTES("Valu\0")},              // a cut value: size - 1
      {"General", "Name", 1, 0, BYTES("\0")},
      {"General", "Name", 18, 17, BYTES("Value with blanks\0")},  // exactly fits
      {nullptr, nullptr, 10, 8, BYTES("General\0\0")},        // a cut list: size - 2
      {nullptr, nullptr, 6, 4, BYTES("Gene\0\0")},
      {nullptr, nullptr, 20, 19, BYTES("General\0Other\0Dups\0\0")},  // exactly fits
      {nullptr, nullptr, 19, 17, BYTES("General\0Other\0Dup\0\0")},
      {"General", nullptr, 8, 6, BYTES("Name\0Q\0\0")},
  };
  for (const row& r : rows) {
    char buf[64];
    memset(buf, 'x', sizeof buf);
    DWORD n = GetPrivateProfileStringA(r.section, r.key, "d", buf, r.size, path_.c_str());
    EXPECT_EQ(n, r.want_n) << (r.section ? r.section : "(sections)") << " size " << r.size;
    EXPECT_EQ(std::string(buf, r.want.size()), r.want) << (r.section ? r.section : "(sections)") << " size "
                                                       << r.size;
    EXPECT_EQ(buf[r.size], 'x');  // nothing past the buffer
  }
  char buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetPrivateProfileStringA("General", "Name", "d", buf, 0, path_.c_str()), 0u);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(GetPrivateProfileSectionA("Other", buf, 3, path_.c_str()), 1u);
  EXPECT_EQ(std::string(buf, 3), BYTES("k\0\0"));
}

TEST_F(ProfileRead, Integers) {
  const std::string dir = hbtest::make_temp_dir("int");
  const std::string file = dir + "/n.ini";
  ASSERT_TRUE(hbtest::write_file(file, "[N]\na=42\nb= -7 \nc=0x1F\nd=12abc\ne=abc\nf=\ng=\"5\"\n"));
  struct row {
    const char* key;
    UINT want;
  } rows[] = {{"a", 42}, {"b", UINT(-7)}, {"c", 31}, {"d", 12}, {"e", 0}, {"f", 99}, {"g", 5}, {"z", 99}};
  for (const row& r : rows) EXPECT_EQ(GetPrivateProfileIntA("n", r.key, 99, file.c_str()), r.want) << r.key;
}

TEST_F(ProfileRead, BareNamesLiveInTheWindowsFolderAndBackslashSeparates) {
  ASSERT_TRUE(hbtest::write_file(std::string(HbWindowsPath()) + "/presets.ini", "[P]\nk=win\n"));
  char buf[16];
  GetPrivateProfileStringA("P", "k", "", buf, sizeof buf, "presets.ini");
  EXPECT_STREQ(buf, "win");
  std::string windows_style = path_;
  for (char& c : windows_style)
    if (c == '/') c = '\\';
  GetPrivateProfileStringA("Other", "k", "", buf, sizeof buf, windows_style.c_str());
  EXPECT_STREQ(buf, "v");
}

TEST_F(ProfileRead, AChangedFileIsReadAgain) {
  char buf[32];
  GetPrivateProfileStringA("Other", "k", "", buf, sizeof buf, path_.c_str());
  EXPECT_STREQ(buf, "v");
  // Another program replaces the file (a new file renamed over it).
  std::string next = path_ + ".new";
  ASSERT_TRUE(hbtest::write_file(next, "[Other]\nk=changed\n"));
  ASSERT_EQ(::rename(next.c_str(), path_.c_str()), 0);
  GetPrivateProfileStringA("Other", "k", "", buf, sizeof buf, path_.c_str());
  EXPECT_STREQ(buf, "changed");
  ASSERT_TRUE(hbtest::write_file(path_, "[Other]\nk=rewritten in place\n"));
  GetPrivateProfileStringA("Other", "k", "", buf, sizeof buf, path_.c_str());
  EXPECT_STREQ(buf, "rewritten in place");
}

}  // namespace
