// The error list: entries, the trace file and the debugger output.
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"

namespace {

std::string log_path() {
  char path[MAX_PATH];
  make_log_file_path("qupdate.log", path, sizeof path);
  return path;
}

class ErrorList : public ::testing::Test {
 protected:
  // Every test starts with an empty error list, an empty debugger output and no trace file, since
  // the tests compare the debugger output whole and one of them expects the file to be absent.
  void SetUp() override {
    clear_errors();
    HbTestReset(HB_RESET_DEBUG_OUTPUT);
    trace_log::set_flags(trace_log::flag_files);
    DeleteFileA(log_path().c_str());
    settings().write_log = true;
  }
  // Puts write_log back because a test here turns it off, and the settings outlive the fixture.
  void TearDown() override {
    clear_errors();
    settings().write_log = true;
    trace_log::set_flags(trace_log::default_flags);
  }
};

TEST_F(ErrorList, CriticalEntryIsTracedWithThreeMarksAndAFourth) {
  report("plain %d", 1);
  EXPECT_FALSE(has_critical_error());
  report_critical("x");
  ASSERT_EQ(error_entries().size(), 2u);
  EXPECT_EQ(error_entries()[0].text, "plain 1");
  EXPECT_FALSE(error_entries()[0].critical);
  EXPECT_EQ(error_entries()[1].text, "!x");
  EXPECT_TRUE(error_entries()[1].critical);
  EXPECT_TRUE(has_critical_error());
  const std::string log = hbtest::read_file(log_path());
  EXPECT_NE(log.find("plain 1\r\n"), std::string::npos) << log;
  // The trace file puts "!!! " before the entry's own "!" and ends lines with CR LF; the debugger
  // gets the bare entry text and a lone line feed.
  EXPECT_NE(log.find("!!! !x\r\n"), std::string::npos) << log;
  EXPECT_STREQ(HbDebugOutput(), "plain 1\n!x\n");
  clear_errors();
  EXPECT_TRUE(error_entries().empty());
  EXPECT_FALSE(has_critical_error());
}

TEST_F(ErrorList, WithoutWriteLogOnlyTheDebuggerHearsIt) {
  settings().write_log = false;
  report_critical("quiet");
  // SetUp deleted the file, so its absence shows that nothing was traced, while the entry is still
  // kept in the list.
  EXPECT_EQ(GetFileAttributesA(log_path().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_STREQ(HbDebugOutput(), "!quiet\n");
  EXPECT_EQ(error_entries().size(), 1u);
}

TEST_F(ErrorList, ResourceFormsAndTheLengthLimits) {
  report_id(500, "a.qus", 5);
  report_critical_id(500, "b", 2);
  report_id(9999);  // a missing string adds an empty entry
  // Both texts are 600 characters, beyond either limit: the plain entry keeps 511, the critical
  // one 512 after its "!", 513 in all.
  report("%s", std::string(600, 'p').c_str());
  report_critical("%s", std::string(600, 'c').c_str());
  const auto entries = error_entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].text, "Can't open a.qus (5)");
  EXPECT_EQ(entries[1].text, "!Can't open b (2)");
  EXPECT_TRUE(entries[1].critical);
  EXPECT_EQ(entries[2].text, "");
  EXPECT_EQ(entries[3].text, std::string(511, 'p'));
  // The critical form has one byte more after its "!".
  EXPECT_EQ(entries[4].text, "!" + std::string(512, 'c'));
}

}  // namespace
