// The engine's log files and the small functions the engine shares.
#include <regex>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "connection/odbc_text.h"
#include "engine_fixture.h"
#include "fake_host.h"
#include "hb_test.h"
#include "module/engine_ini.h"
#include "module/engine_log.h"
#include "module/engine_testing.h"
#include "module/help_link.h"
#include "module/ole_dates.h"

namespace enginetest {
namespace {

using SharedTest = Engine;

TEST_F(SharedTest, LogLineFormat) {
  clear_log();
  write_data_log("value %d", 42);
  std::string text = hbtest::read_file(log_path());
  // regex_match must cover the whole file, so the call has to write exactly one line, with a tab
  // before the text and CRLF at its end.
  std::regex line(R"(\[0x[0-9A-F]+\]  \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\tvalue 42\r\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  char pid[32];
  snprintf(pid, sizeof pid, "[0x%X]  ", static_cast<unsigned>(GetCurrentProcessId()));
  EXPECT_EQ(text.rfind(pid, 0), 0u);

  // Long texts are cut at 2023 characters; a text is never a format.
  clear_log();
  write_data_log("%s", std::string(3000, 'a').c_str());
  // Here the text itself holds percent signs. Treated as a format, %s and %n would read arguments
  // that were never passed.
  write_data_log_text("100% %s %n");
  auto lines = log_texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(2023, 'a'));
  EXPECT_EQ(lines[1], "100% %s %n");

  write_cleaner_log("cleaner %s", "line");
  EXPECT_NE(hbtest::read_file(folder + "cleaner.log").find("\tcleaner line\r\n"), std::string::npos);
}

TEST_F(SharedTest, NoFilesWithoutTheFilesFlag) {
  clear_log();
  // The default flags don't include writing to files. The log was cleared just before, so any text
  // found in it would come from the next call.
  trace_log::set_flags(trace_log::default_flags);
  write_data_log("not in a file");
  EXPECT_EQ(hbtest::read_file(log_path()), "");
}

TEST_F(SharedTest, RotationAboveOneMebibyteOnlyWithFiles) {
  struct row {
    size_t size;
    DWORD flags;
    bool rotated;
  } rows[] = {
      {1048577, trace_log::flag_files, true},
      {1048576, trace_log::flag_files, false},
      {1048577, trace_log::default_flags, false},
  };
  std::string rotated_path = folder + "hb_data.0";
  for (const auto& r : rows) {
    ::unlink(rotated_path.c_str());
    // Written anew for each row, since a rotated row leaves no log behind.
    hbtest::write_file(log_path(), std::string(r.size, 'l'));
    trace_log::set_flags(r.flags);
    rotate_log_file(log_path().c_str());
    EXPECT_EQ(exists(rotated_path), r.rotated) << r.size << " " << r.flags;
    // Rotation moves the log to hb_data.0 and doesn't copy it, so exactly one of the two files
    // exists afterwards.
    EXPECT_EQ(exists(log_path()), !r.rotated);
  }
  // A missing log is left alone.
  ::unlink(log_path().c_str());
  rotate_log_file(log_path().c_str());
  EXPECT_FALSE(exists(log_path()));
}

TEST_F(SharedTest, LogPathRule) {
  char path[MAX_PATH];
  make_log_file_path(path, sizeof path, "/some/where/hb_data.log");
  EXPECT_STREQ(path, "/some/where/hb_data.log");
  make_log_file_path(path, sizeof path, "hb_data.log");
  std::string bare = path;
  // The last 12 characters are the slash and the 11 of hb_data.log.
  EXPECT_EQ(bare.substr(bare.size() - 12), "/hb_data.log");
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string exe_folder = std::string(exe).substr(0, std::string(exe).rfind('/') + 1);
  // A bare name lands in the program's folder or in its log subfolder; the test accepts either.
  EXPECT_TRUE(bare == exe_folder + "hb_data.log" || bare == exe_folder + "log/hb_data.log") << bare;
}

TEST_F(SharedTest, ShowErrorKeepsTheSpellingFound) {
  struct row {
    const char* stored;
    bool shown;
    const char* written;
  } rows[] = {{"0", false, "0"}, {"", true, "yes"}, {"N", false, "n"}, {"TRUE", true, "true"}, {"maybe", true, "yes"}};
  for (const auto& r : rows) {
    set_ini("Connection", "ShowError", r.stored);
    // Reading also rewrites the entry: "TRUE" comes back as "true" and "N" as "n", while an
    // unknown word such as "maybe" counts as true and becomes "yes". The stored value is therefore
    // checked after this call.
    EXPECT_EQ(get_show_error(), r.shown) << r.stored;
    EXPECT_EQ(ini("Connection", "ShowError"), r.written) << r.stored;
  }
  set_ini("Connection", "ShowError", "TRUE");
  // The new value uses the word pair already stored, so after "TRUE" it is written as "false", not
  // "no" or "0".
  set_show_error(false);
  EXPECT_EQ(ini("Connection", "ShowError"), "false");
}

TEST_F(SharedTest, ReadStringWritesTheKeyBack) {
  // The key doesn't exist yet, so the default is returned and also stored. From then on the stored
  // value wins over the default, as the last read shows.
  EXPECT_STREQ(ini_read_string("Logging", "Example", "abc").c_str(), "abc");
  EXPECT_EQ(ini("Logging", "Example"), "abc");
  EXPECT_TRUE(ini_write_string("Logging", "Example", "def"));
  EXPECT_STREQ(ini_read_string("Logging", "Example", "abc").c_str(), "def");
}

TEST_F(SharedTest, OleDates) {
  // An OLE date counts days from 30 December 1899, with the time as a fraction: 38547 is 14 July
  // 2005 and .5 is noon. Day, month and time parts have no leading zeros.
  EXPECT_STREQ(ole_date_text(38547.5).c_str(), "14/7/2005 12:0:0");
  EXPECT_STREQ(ole_date_text(2.25).c_str(), "1/1/1900 6:0:0");
  double now = ole_date_now();
  // Day 45000 is in March 2023, so the machine's clock must be later than that.
  EXPECT_GT(now, 45000.0);
  std::regex stamp(R"(\d{2}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  EXPECT_TRUE(std::regex_match(local_time_text().c_str(), stamp));
}

TEST_F(SharedTest, OneValueStatements) {
  open();
  ASSERT_EQ(db->execute_sql("create table v( fld_2_6 integer, fld_0_13 integer, fld_3_7 double )"), 0);
  ASSERT_EQ(db->execute_sql("insert into v (fld_2_6, fld_0_13, fld_3_7) values (5, 100, 1.5)"), 0);
  ASSERT_EQ(db->execute_sql("insert into v (fld_2_6, fld_0_13, fld_3_7) values (-9, 250, 2.25)"), 0);
  SQLHDBC c = db->connection();
  EXPECT_EQ(count_records(c, "v"), 2u);
  // The sum of the record size column fld_0_13: 100 + 250.
  EXPECT_EQ(sum_record_sizes(c, "v"), 350u);
  EXPECT_EQ(select_long(c, "v", "min(fld_2_6)"), -9);
  EXPECT_DOUBLE_EQ(select_double(c, "v", "max(fld_3_7)"), 2.25);
  // Failures read as 0.
  EXPECT_EQ(count_records(c, "no_such_table"), 0u);
  EXPECT_EQ(count_records(c, std::string(300, 'v').c_str()), 0u);
  EXPECT_EQ(count_records(nullptr, "v"), 0u);
}

TEST_F(SharedTest, DiagnosticsText) {
  open();
  SQLHSTMT stmt = open_static_statement(db->connection(), "select * from no_such_table");
  EXPECT_EQ(stmt, nullptr);
  EXPECT_EQ(db->execute_statement("select * from no_such_table", "Failure text."), SQL_ERROR);
  auto lines = log_texts();
  // Keeps size() - 3 from wrapping around. Lines are counted from the end because the failed open
  // above may log lines too.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Failure text.");
  EXPECT_EQ(lines[lines.size() - 2], "Can't execute sql:'select * from no_such_table'. Error description:");
  // The last line is the five-character SQLSTATE, the driver's own error number in brackets, which
  // may be negative, and the message.
  std::regex diag(R"([0-9A-Z]{5}\(-?\d+\), .+)");
  EXPECT_TRUE(std::regex_match(lines.back(), diag)) << lines.back();
}

// Kept outside the test because record_opener is a plain function and has no other place to store
// what it receives.
std::vector<std::string> opened;
bool record_opener(const char* address) {
  opened.push_back(address);
  return true;
}

TEST_F(SharedTest, HelpLinksOpenOnlyWebAddresses) {
  opened.clear();
  set_link_opener(record_opener);
  std::string key = "EngineTestLink" + std::to_string(GetCurrentProcessId());
  // The address given is only a default: it is stored under the key and used from then on.
  // Characters that a shell would interpret must reach the opener unchanged.
  EXPECT_TRUE(open_help_link(key.c_str(), "https://example.com/help?a=1;b=$(x)"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.com/help?a=1;b=$(x)");

  for (const char* bad : {"file:///etc/passwd", "calc.exe", "javascript:alert(1)", "http://a b", ""}) {
    std::string k = key + "_bad";
    // Stored directly, so it takes precedence over the valid default. A bad stored address makes
    // the call fail; the default does not step in.
    WritePrivateProfileStringA("HttpLinks", k.c_str(), bad, (folder + "hb_links.ini").c_str());
    EXPECT_FALSE(open_help_link(k.c_str(), "https://example.com/")) << bad;
  }
  EXPECT_EQ(opened.size(), 1u);

  // With a host the address goes to the host's query 20.
  fake_host host;
  db->set_host(&host);
  EXPECT_TRUE(open_help_link(key.c_str(), "https://example.com/other"));
  EXPECT_EQ(host.queries, std::vector<int>{20});
  ASSERT_EQ(host.links.size(), 1u);
  // The address stored by the first call is used, not the "other" default passed here.
  EXPECT_EQ(host.links[0], "https://example.com/help?a=1;b=$(x)");
  EXPECT_EQ(opened.size(), 1u);
  // The host is a local object, so db must let go of it before the test ends. The opener is reset
  // for the tests that follow.
  db->set_host(nullptr);
  set_link_opener(nullptr);
  // Nothing beside the test program: the addresses were kept in its folder.
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string beside = std::string(program).substr(0, std::string(program).rfind('/') + 1);
  EXPECT_EQ(hbtest::read_file(beside + "hb_links.ini").find(key), std::string::npos);
  EXPECT_NE(hbtest::read_file(folder + "hb_links.ini").find(key), std::string::npos);
}

}  // namespace
}  // namespace enginetest
