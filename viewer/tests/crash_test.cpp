// Crash and assert reporting: the rings of the trace logs, the one assert record of a process with
// its stack list, and a crash on the guarded thread starting the crash reporter.
#include <gtest/gtest.h>
#include <hb_testing.h>
#include <windows.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/trace_buffer.h"
#include "base/trace_log.h"
#include "call_log.h"
#include "crash/crash_report.h"
#include "hb_sanitizers.h"
#include "hb_test.h"

namespace {

std::vector<std::string> ring(const char* name) {
  std::vector<std::string> texts;
  trace_buffer* b = get_trace_buffer(name);
  if (!b) return texts;
  for (int i = 0; i < trace_buffer::slot_count; ++i) {
    const char* text = b->lines[static_cast<size_t>((b->position + i) % trace_buffer::slot_count)].get();
    if (*text) texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TraceRings, NamesWithoutCaseTheRootAndTheLastTwentyTexts) {
  const std::string folder = hbtest::make_temp_dir("rings") + "/";
  const std::string file = folder + "ring.log";
  trace_log::set_flags(trace_log::flag_files);
  // A log of this test's own: the rings stay for the process's life, other tests' texts too.
  trace_file_diag((folder + "cases.log").c_str(), "one");
  trace_file_diag((folder + "CASES.LOG").c_str(), "two");
  trace_file_diag(nullptr, "root a");
  trace_file_diag("", "root b");
  EXPECT_EQ(ring((folder + "Cases.Log").c_str()), (std::vector<std::string>{"one", "two"}));
  const std::vector<std::string> root = ring(nullptr);
  ASSERT_GE(root.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(root.end() - 2, root.end()),
            (std::vector<std::string>{"root a", "root b"}));
  for (int i = 1; i <= 21; ++i) trace_file_diag(file.c_str(), ("t" + std::to_string(i) + "\n").c_str());
  std::vector<std::string> last = ring(file.c_str());
  ASSERT_EQ(last.size(), 20u);
  EXPECT_EQ(last.front(), "t2\n");
  EXPECT_EQ(last.back(), "t21\n");
  // A long text keeps 499 bytes in the ring and goes whole, with CR LF, to the file.
  const std::string big(600, 'x');
  const std::string big_file = folder + "big.log";
  trace_file_diag(big_file.c_str(), (big + "\r\n").c_str());
  EXPECT_EQ(ring(big_file.c_str()).back(), std::string(499, 'x'));
  EXPECT_EQ(hbtest::read_file(big_file), big + "\r\n");
  // Without the file flag the ring still takes the text; the file does not.
  trace_log::set_flags(0);
  trace_file_diag(big_file.c_str(), "quiet");
  EXPECT_EQ(ring(big_file.c_str()).back(), "quiet");
  EXPECT_EQ(hbtest::read_file(big_file), big + "\r\n");
}

TEST(StackWalk, FramesChecksAndModules) {
  const void* addresses[20] = {};
  int count = -1;
  EXPECT_FALSE(walk_stack(nullptr, nullptr, 20, &count));
  EXPECT_FALSE(walk_stack(addresses, nullptr, 0, &count));
  ASSERT_TRUE(walk_stack(addresses, nullptr, 20, &count));
  ASSERT_GE(count, 1);
  EXPECT_LE(count, 20);
  // The first return address lies in this program.
  EXPECT_EQ(find_module_base(addresses[0]), reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
  EXPECT_EQ(find_module_base(nullptr), 0u);
  int local = 0;
  EXPECT_TRUE(is_accessible_page(&local));
  EXPECT_FALSE(is_accessible_page(nullptr));
  // A frame whose return address is 0, and one with no call before it.
  uintptr_t zero_frame[2] = {0, 0};
  EXPECT_EQ(check_stack_frame(zero_frame), 2);
  static const unsigned char no_call[16] = {};
  uintptr_t bad_frame[2] = {0, reinterpret_cast<uintptr_t>(no_call + 8)};
  EXPECT_EQ(check_stack_frame(bad_frame), 3);
  static const unsigned char call_rel32[16] = {0, 0, 0, 0xE8, 1, 2, 3, 4, 0};
  uintptr_t good_frame[2] = {0, reinterpret_cast<uintptr_t>(call_rel32 + 8)};
  EXPECT_EQ(check_stack_frame(good_frame), 0);
  static const unsigned char call_seven[16] = {0, 0xFF, 0x94, 0x24, 1, 2, 3, 4, 0};
  uintptr_t seven_frame[2] = {0, reinterpret_cast<uintptr_t>(call_seven + 8)};
  EXPECT_EQ(check_stack_frame(seven_frame), 0);
  EXPECT_EQ(check_stack_frame(nullptr), 4);
}

std::string assert_log_path() {
  char path[MAX_PATH] = {};
  make_log_file_path("assert.log", path, sizeof path);
  return path;
}

int fault(void*) {
  // As a bound trace writer hands its line over.
  trace_file_diag("netstat.log", "before the fault");
  trace_file_diag("netstat.log", "\n");
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 7;
}

int no_fault(void*) {
  return 7;
}

TEST(CrashReport, ACrashWritesOneRecordAndStartsTheReporterThenAssertsWriteNothing) {
  HB_SKIP_UNDER_SANITIZERS("the guarded thread's fault is deliberate");
  // The crash reporter's stand-in beside this program, as beside the viewer.
  const std::string here = hbtest::test_dir() + "/";
  std::filesystem::copy_file(hbtest::out_dir() + "/feedback", here + "feedback",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string reporter_log = hb::host::root_file("feedback.log");
  hbtest::write_file(reporter_log, "");
  DeleteFileA(assert_log_path().c_str());
  crash_testing::reset();
  trace_log::set_flags(trace_log::flag_files | trace_log::flag_short_time);
  EXPECT_EQ(crash_testing::run_guarded(no_fault, nullptr), 7);
  EXPECT_EQ(crash_testing::run_guarded(fault, nullptr), -1);

  const std::vector<std::string> lines = lines_of(hbtest::read_file(assert_log_path()));
  ASSERT_GE(lines.size(), 12u);
  const std::string stars(52, '*');
  EXPECT_EQ(lines[0], "\r");
  EXPECT_EQ(lines[1], stars + "\r");
  EXPECT_EQ(lines[2], "Assert in file:GPF in hb_viewer.exe Ln:1 detected.\r");
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(Time: \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\r)"))) << lines[3];
  EXPECT_EQ(lines[4], "Client: " + hbtest::test_dir() + "/viewer_tests\r");
  EXPECT_EQ(lines[5], "[Stack]-------------------------------\r");
  size_t at = 6;
  const std::regex stack_line(R"([^:]*: [0-9A-F]{8}\([0-9A-F]{16}\)\r)");
  for (; at < lines.size() && lines[at] != "[End of Stack]\r"; ++at)
    EXPECT_TRUE(std::regex_match(lines[at], stack_line)) << lines[at];
  ASSERT_LT(at, lines.size());
  EXPECT_LE(at - 6, 20u);
  EXPECT_GE(at - 6, 1u);  // the faulting function's callers
  const std::string text(hbtest::read_file(assert_log_path()));
  EXPECT_NE(text.find("[Log: 'netstat.log']-------------------------------\r\n"), std::string::npos);
  EXPECT_NE(text.find("before the fault\r\n"), std::string::npos);
  EXPECT_NE(text.find("!!!GPF in hb_viewer.exe-------------------------------------\r\n"), std::string::npos);
  EXPECT_EQ(lines.back(), stars + "\r");

  const std::string reporter = lines_of(hbtest::read_file(reporter_log)).at(0);
  const std::regex command("\"" + here + "feedback.exe\"/pid:" + std::to_string(GetCurrentProcessId()) +
                           " /tid:" + std::to_string(GetCurrentThreadId()) +
                           R"( /pex:[0-9A-F]{16} /fb:log\\v\.vr\.492 /dump:viewer\r?)");
  EXPECT_TRUE(std::regex_match(reporter, command)) << reporter;

  // One record per process: a later assert and a second crash write nothing.
  const std::string before = hbtest::read_file(assert_log_path());
  EXPECT_EQ(throw_assert("file.cpp", 12, nullptr), 0);
  EXPECT_EQ(crash_testing::run_guarded(fault, nullptr), -1);
  EXPECT_EQ(hbtest::read_file(assert_log_path()), before);
  trace_log::set_flags(0);
}

}  // namespace
