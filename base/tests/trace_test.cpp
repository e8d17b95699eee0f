// The trace log: its switches, time stamps, outputs and log folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "base/profiler.h"
#include "base/trace_log.h"
#include "hb_test.h"
#include "process_util.h"

namespace fs = std::filesystem;
using base_test::copy_program;
using base_test::run;

namespace {

// Stores the switches in the registry, where a helper process started afterwards picks them up.
// Tests that log from this process use trace_log::set_flags instead. The bits are 1 for the short
// stamp, 2 for the log file and 4 for the debugger.
void set_trace_flags(DWORD flags) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Both patterns include the three spaces between stamp and text. Bit 1 set selects the short form,
// which has no date.
const char* long_stamp = R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d   )";
const char* short_stamp = R"(\d\d:\d\d:\d\d   )";

// regex_match has to cover the whole text, so a stray extra line or a missing line end fails the
// check.
bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

}  // namespace

// The flags are still untouched here, so this test must come before those that call set_flags in
// this process. The default 5 is 4 + 1: debugger output with a short stamp. Bit 2 is missing,
// hence no log file.
TEST(TraceLog, DefaultFlagsSendShortLinesToTheDebuggerOnly) {
  std::string dir = hbtest::make_temp_dir("trace");
  std::string log = dir + "/default.log";
  // Drops what earlier code sent to the debugger, because the match below allows exactly one line.
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  trace_log::write(log.c_str(), "hello %d", 7);
  EXPECT_EQ(trace_log::flags(), 5u);
  EXPECT_TRUE(matches(HbDebugOutput(), std::string(short_stamp) + "hello 7\n")) << HbDebugOutput();
  EXPECT_FALSE(fs::exists(log));
}

TEST(TraceLog, TheDebuggerReceivesStampTextAndLineEndApart) {
  std::string dir = hbtest::make_temp_dir("pieces");
  std::string helper = copy_program("base_trace_helper", dir);
  set_trace_flags(5);
  auto r = run(helper, {"pieces", "line text"});
  ASSERT_EQ(r.exit_code, 0);
  // The helper puts brackets around each piece it receives, so a line sent in one call would show
  // one pair instead of three.
  EXPECT_TRUE(matches(r.output, "\\[" + std::string(short_stamp) + "\\]\\[line text\\]\\[\n\\]")) << r.output;
}

// The three bits are independent, which gives eight cases. Flags 3, for example, write a
// short-stamped line to the file and leave the output empty, while 6 sends a long-stamped line to
// both.
TEST(TraceLog, EachFlagValueChoosesStampAndOutputs) {
  // Flags are read once per process: one helper process per value.
  for (DWORD flags = 0; flags < 8; ++flags) {
    SCOPED_TRACE(flags);
    std::string dir = hbtest::make_temp_dir("flags");
    std::string helper = copy_program("base_trace_helper", dir);
    set_trace_flags(flags);
    // With "-" the line goes to the log named after the program, here base_trace_helper.log beside
    // the copy.
    auto r = run(helper, {"trace", "-", "line text"});
    ASSERT_EQ(r.exit_code, 0);
    std::string stamp = (flags & 1) ? short_stamp : long_stamp;
    std::string file = hbtest::read_file(dir + "/base_trace_helper.log");
    // Lines in the file end in CR LF, those for the debugger in LF alone.
    if (flags & 2) EXPECT_TRUE(matches(file, stamp + "line text\r\n")) << file;
    else EXPECT_FALSE(fs::exists(dir + "/base_trace_helper.log"));
    if (flags & 4) EXPECT_TRUE(matches(r.output, stamp + "line text\n")) << r.output;
    else EXPECT_EQ(r.output, "");
  }
}

TEST(TraceLog, DefaultLogGoesToTheLogFolderWhenItExists) {
  set_trace_flags(2);
  std::string dir = hbtest::make_temp_dir("folder");
  fs::create_directory(dir + "/log");
  // The copy gets another name to show that the default log follows the running program's file
  // name, with .exe replaced by .log.
  std::string helper = copy_program("base_trace_helper", dir, "hb_viewer.exe");
  ASSERT_EQ(run(helper, {"trace", "-", "in folder"}).exit_code, 0);
  // A log named without a folder is redirected to the log folder too, not just the default one.
  ASSERT_EQ(run(helper, {"trace", "named.log", "named"}).exit_code, 0);
  EXPECT_TRUE(matches(hbtest::read_file(dir + "/log/hb_viewer.log"), std::string(long_stamp) + "in folder\r\n"));
  EXPECT_TRUE(matches(hbtest::read_file(dir + "/log/named.log"), std::string(long_stamp) + "named\r\n"));
  EXPECT_FALSE(fs::exists(dir + "/hb_viewer.log"));
}

// The helper writes "before", creates the folder and writes "after". Both lines must stay in the
// file beside the program, as a log split over two places would be hard to follow.
TEST(TraceLog, CreatingTheLogFolderLaterDoesNotRedirect) {
  set_trace_flags(2);
  std::string dir = hbtest::make_temp_dir("late");
  std::string helper = copy_program("base_trace_helper", dir);
  ASSERT_EQ(run(helper, {"late"}).exit_code, 0);
  ASSERT_TRUE(fs::is_directory(dir + "/log"));
  std::string file = hbtest::read_file(dir + "/base_trace_helper.log");
  EXPECT_TRUE(matches(file, std::string(long_stamp) + "before\r\n" + long_stamp + "after\r\n")) << file;
  EXPECT_TRUE(fs::is_empty(dir + "/log"));
}

// The limit applies to the formatted text alone: 1023 of the 2000 characters remain, and the stamp
// and line end are added on top. A CR LF inside the text comes out as one CR LF, without a doubled
// CR.
TEST(TraceLog, TextIsCutAndLineEndsAreRewritten) {
  trace_log::set_flags(2 | 1);
  std::string dir = hbtest::make_temp_dir("cut");
  std::string log = dir + "/cut.log";
  std::string big(2000, 'x');
  trace_log::write(log.c_str(), "%s", big.c_str());
  trace_log::write(log.c_str(), "a\r\nb");
  std::string file = hbtest::read_file(log);
  EXPECT_TRUE(matches(file, std::string(short_stamp) + std::string(1023, 'x') + "\r\n" + short_stamp + "a\r\nb\r\n"))
      << file.size();
}

// Only the last extension is replaced, so two.dots.log becomes two.dots.0, and a name without one
// gets .0 appended.
TEST(TraceLog, StartFileMovesTheLogToItsZeroName) {
  trace_log::set_flags(2);
  std::string dir = hbtest::make_temp_dir("start");
  struct row {
    const char* name;
    const char* rotated;
  };
  for (row r : {row{"module.log", "module.0"}, row{"two.dots.log", "two.dots.0"}, row{"bare", "bare.0"}}) {
    std::string path = dir + "/" + r.name, rotated = dir + "/" + r.rotated;
    hbtest::write_file(path, "new");
    // An older rotated file is already in place, so the move has to replace it rather than fail.
    hbtest::write_file(rotated, "older");
    trace_log::start_file(path.c_str());
    EXPECT_FALSE(fs::exists(path)) << r.name;
    EXPECT_EQ(hbtest::read_file(rotated), "new") << r.name;
  }
  // A missing log is no error and leaves nothing behind.
  std::string missing = dir + "/missing.log";
  trace_log::start_file(missing.c_str());
  EXPECT_FALSE(fs::exists(dir + "/missing.0"));
}

// Flags 4 leave out the file bit, so start_file must not touch a log that this process would not
// write.
TEST(TraceLog, StartFileDoesNothingWithoutFileFlag) {
  trace_log::set_flags(4);
  std::string dir = hbtest::make_temp_dir("nostart");
  std::string path = dir + "/m.log";
  hbtest::write_file(path, "keep");
  trace_log::start_file(path.c_str());
  EXPECT_EQ(hbtest::read_file(path), "keep");
}

TEST(TraceLog, LinesOfConcurrentWritersNeverInterleave) {
  trace_log::set_flags(2 | 1);
  std::string dir = hbtest::make_temp_dir("threads");
  std::string log = dir + "/threads.log";
  // The pattern below takes a single digit for the thread number, which fits 0 to 7. More than ten
  // threads would need \d+ there.
  constexpr int threads = 8, lines = 100;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < lines; ++i) trace_log::write(log.c_str(), "thread %d line %d", t, i);
    });
  for (auto& th : pool) th.join();
  std::string file = hbtest::read_file(log);
  // Whole file = exactly those lines, back to back. Matched line by line: one
  // pattern over the whole file recurses once per line in std::regex.
  std::regex line(std::string(short_stamp) + R"(thread \d line \d+)");
  int count = 0;
  size_t at = 0;
  // After each line, at stands just past its CR LF. When no further line end is found it must
  // equal the file size, otherwise a partial line is left over. The order of the threads' lines is
  // not checked, only that there are 8 * 100 = 800.
  for (size_t end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2, ++count)
    EXPECT_TRUE(std::regex_match(file.substr(at, end - at), line)) << file.substr(at, end - at);
  EXPECT_EQ(at, file.size()) << "the file ends with a whole line";
  EXPECT_EQ(count, threads * lines);
}

TEST(TraceLog, DisabledCallFormatsNothing) {
  trace_log::set_flags(0);
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  // This text would crash the formatter: nothing may be formatted.
  const char* bad = reinterpret_cast<const char*>(uintptr_t{1});
  trace_log::write(nullptr, "%s", bad);
  EXPECT_STREQ(HbDebugOutput(), "");
}

// The flags are 3, so the lines get short stamps and go to files. The viewer loads the module from
// the test folder, but the logs belong beside the viewer's copy in dir.
TEST(TraceBinding, ViewerReceivesEveryModulesTrace) {
  set_trace_flags(2 | 1);
  std::string dir = hbtest::make_temp_dir("viewer");
  std::string viewer = copy_program("hb_viewer", dir);
  std::string module = hbtest::test_dir() + "/traced_module.dll";
  auto r = run(viewer, {module, "first from module", "second from module"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // The module's lines went through the viewer's trace_file_diag: they are
  // in the viewer's ring, shown by its assert report, and in its log once.
  std::string log = hbtest::read_file(dir + "/hb_viewer.log");
  std::string s = short_stamp;
  // The whole log must be these two lines. A module that also wrote for itself would double them,
  // and the viewer's own line belongs to own.log.
  EXPECT_TRUE(matches(log, s + "first from module\r\n" + s + "second from module\r\n")) << log;
  std::string report = hbtest::read_file(dir + "/assert.log");
  // The report is matched from its first asterisks to its last: place, time, client, 1 to 20 stack
  // lines, then one section for each trace buffer. The unnamed buffer comes first and own.log
  // second, each closed by a repeat of its heading.
  EXPECT_TRUE(matches(report, std::string(R"(\r\n\*{52}\r\n)") +
                                  R"(Assert in file:viewer\.cpp Ln:42 detected\.\r\n)" +
                                  R"(Time: \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\r\n)" + "Client: " + dir +
                                  R"(/hb_viewer\r\n\[Stack\]-{31}\r\n([^\r\n]*: [0-9A-F]{8}\([0-9A-F]{8}\)\r\n){1,20})" +
                                  R"(\[End of Stack\]\r\n)" + R"(\[Log: ''\]-{31}\r\n)" + s + "first from module\r\n" +
                                  s + "second from module\r\n" + R"(\[Log: ''\]-{31}\r\n)" +
                                  R"(\[Log: 'own\.log'\]-{31}\r\n)" + s + "viewer line\r\n" +
                                  R"(\[Log: 'own\.log'\]-{31}\r\n\*{52}\r\n)"))
      << report;
}

// The program running here is the helper, so engine.dll has to supply the trace functions for the
// module. Only the assert's place and the module's line are searched for, not the full report.
TEST(TraceBinding, EngineLibraryHostsWhenTheViewerIsAbsent) {
  set_trace_flags(2 | 1);
  std::string dir = hbtest::make_temp_dir("engine");
  std::string helper = copy_program("base_trace_helper", dir);
  auto r = run(helper, {"engine", hbtest::test_dir() + "/engine.dll", hbtest::test_dir() + "/traced_module.dll",
                        "through engine"});
  ASSERT_EQ(r.exit_code, 0);
  std::string report = hbtest::read_file(dir + "/assert.log");
  EXPECT_NE(report.find("Assert in file:engine.cpp Ln:7 detected."), std::string::npos) << report;
  EXPECT_TRUE(std::regex_search(report, std::regex(R"(\[Log: ''\]-{31}\r\n\d\d:\d\d:\d\d   through engine\r\n)")))
      << report;
}

TEST(TraceBinding, ModuleWithoutHostWritesItsOwnFile) {
  trace_log::set_flags(2);
  EXPECT_FALSE(trace_log::bind_exports(nullptr));
  // With no host around, bind_host(false) still succeeds and leaves no file writer set, while
  // bind_host(true) fails in the same state. The argument thus decides whether a missing host is
  // an error.
  EXPECT_TRUE(trace_log::bind_host(false));
  EXPECT_EQ(trace_log::file_writer(), nullptr);
  EXPECT_FALSE(trace_log::bind_host(true));

  // Its lines land in the program's own log beside it.
  std::string dir = hbtest::make_temp_dir("own");
  std::string helper = copy_program("base_trace_helper", dir);
  set_trace_flags(2);
  ASSERT_EQ(run(helper, {"bound", "own line"}).exit_code, 0);
  std::string file = hbtest::read_file(dir + "/base_trace_helper.log");
  EXPECT_TRUE(matches(file, std::string(long_stamp) + "own line\r\n")) << file;
}

TEST(TraceBinding, AssertLogMovesAsideAbove1024Bytes) {
  // The file bit is off, so the assert log has to be moved aside whatever the trace outputs are.
  set_trace_flags(4);
  struct row {
    size_t size;
    bool moved;
  };
  // Size 0 stands for no assert.log at all, since the file is written only for other sizes. 1024
  // is the largest size that stays in place.
  for (row r : {row{0, false}, row{1024, false}, row{1025, true}}) {
    SCOPED_TRACE(r.size);
    std::string dir = hbtest::make_temp_dir("assert");
    std::string helper = copy_program("base_trace_helper", dir);
    if (r.size) hbtest::write_file(dir + "/assert.log", std::string(r.size, 'a'));
    hbtest::write_file(dir + "/assert.0", "older");
    ASSERT_EQ(run(helper, {"bind"}).exit_code, 0);
    EXPECT_EQ(fs::exists(dir + "/assert.log"), r.size && !r.moved);
    // Without a move assert.0 keeps the 5 bytes of "older". After one it holds the 1025 bytes of
    // the former assert.log.
    EXPECT_EQ(hbtest::read_file(dir + "/assert.0").size(), r.moved ? r.size : 5u);
  }
}

// The report is written as the process ends, so the calls are made in a helper and its log is read
// after it has exited. A counter that was never called writes no report, not even the file.
TEST(Profiler, ReportCountsEveryCallAtExit) {
  set_trace_flags(2);
  struct row {
    int calls;
    bool report;
  };
  for (row r : {row{0, false}, row{3, true}}) {
    std::string dir = hbtest::make_temp_dir("profile");
    std::string helper = copy_program("base_trace_helper", dir);
    ASSERT_EQ(run(helper, {"profile", std::to_string(r.calls)}).exit_code, 0);
    std::string log = hbtest::read_file(dir + "/profiler.log");
    if (r.report)
      EXPECT_TRUE(matches(log, std::string(long_stamp) + "PROFILE_REPORT helper_profiled calls 3 times, takes 0 ms\r\n"))
          << log;
    else
      EXPECT_FALSE(fs::exists(dir + "/profiler.log"));
  }
}

TEST(Profiler, ConcurrentCallsAddUp) {
  trace_log::set_flags(0);
  profile_counter counter("concurrent");
  // This counter gets fixed times instead of measured ones, so its total can be checked exactly.
  profile_counter timed("concurrent times");
  // More threads than a counter has tallies of its own: the rest share one.
  constexpr int threads = 12;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        profile_scope scope(counter);
        timed.add_time(std::chrono::milliseconds(1));
      }
    });
  for (auto& th : pool) th.join();
  // No update may be lost between threads sharing a tally: 12 * 1000 gives 12000 calls, and as
  // many milliseconds in the other counter.
  EXPECT_EQ(counter.calls(), threads * 1000u);
  EXPECT_EQ(timed.total_ms(), threads * 1000);
}

// Both scopes use one counter, so a start time kept in the counter would be overwritten by the
// inner scope. The scopes end in reverse order, inner first.
TEST(Profiler, NestedCallsKeepTheirOwnStart) {
  trace_log::set_flags(0);
  profile_counter counter("nested");
  {
    profile_scope outer(counter);
    // Let the clock move on by 3 ms before the inner call starts.
    auto until = profile_counter::clock::now() + std::chrono::milliseconds(3);
    while (profile_counter::clock::now() < until) {
    }
    profile_scope inner(counter);
  }
  EXPECT_EQ(counter.calls(), 2u);
  // The outer call's time is counted from its own start.
  EXPECT_GE(counter.total_ms(), 3);
}
