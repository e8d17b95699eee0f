// Profile reads kept between writes: the machine's write count and the cached reads that follow it.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <hb_platform_ext.h>
#include "hb_test.h"

namespace {

class ProfileCache : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = hbtest::make_temp_dir("ini") + "/hb_log.ini";
    ASSERT_TRUE(hbtest::write_file(path_, "[Settings]\nShowRawAppExtesion=no\n"));
  }
  std::string cached(const char* key) const {
    char buf[64];
    HbGetCachedProfileStringA("Settings", key, "<default>", buf, sizeof buf, path_.c_str());
    return buf;
  }
  std::string read(const char* key) const {
    char buf[64];
    GetPrivateProfileStringA("Settings", key, "<default>", buf, sizeof buf, path_.c_str());
    return buf;
  }
  std::string path_;
};

// Every write that changes a file moves the count, in this process or
// another; a write that changes nothing leaves it.
TEST_F(ProfileCache, CachedReadsFollowEveryProfileWrite) {
  EXPECT_EQ(cached("ShowRawAppExtesion"), "no");
  EXPECT_EQ(cached("Missing"), "<default>");
  struct step {
    const char* key;
    const char* value;
    bool other_process;
    bool moves;
  } steps[] = {
      {"ShowRawAppExtesion", "yes", false, true},
      {"ShowRawAppExtesion", "yes", false, false},
      {"SizeUnit", "kbyte", false, true},
      {"h0", "0", true, true},  // the helper writes key h0 = 0
  };
  const std::string helper = hbtest::test_dir() + "/ini_writer_helper";
  for (const step& s : steps) {
    const DWORD64 before = HbProfileWriteCount();
    if (s.other_process) {
      hbtest::held_processes writer;
      ASSERT_TRUE(writer.start({helper, path_, "h", "1"}));
      writer.release();
      ASSERT_TRUE(writer.wait_all_succeeded());
      char buf[8];
      HbGetCachedProfileStringA("Shared", s.key, "", buf, sizeof buf, path_.c_str());
      EXPECT_STREQ(buf, s.value) << s.key;
    } else {
      ASSERT_TRUE(WritePrivateProfileStringA("Settings", s.key, s.value, path_.c_str()));
      EXPECT_EQ(cached(s.key), s.value) << s.key;
    }
    EXPECT_EQ(HbProfileWriteCount() != before, s.moves) << s.key << "=" << s.value;
  }
}

// A file changed by other means is seen by the plain reads at once and by
// the cached ones after the next profile write.
TEST_F(ProfileCache, AnEditByOtherMeansWaitsForTheNextProfileWrite) {
  EXPECT_EQ(cached("ShowRawAppExtesion"), "no");
  ASSERT_TRUE(hbtest::write_file(path_, "[Settings]\nShowRawAppExtesion=true\n"));
  EXPECT_EQ(cached("ShowRawAppExtesion"), "no");
  EXPECT_EQ(read("ShowRawAppExtesion"), "true");
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "k", "v", "elsewhere.ini"));
  EXPECT_EQ(cached("ShowRawAppExtesion"), "true");
}

}  // namespace
