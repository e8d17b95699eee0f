// Processes: creation, command lines, exit codes and termination.
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include "core_test_util.h"
#include "hb_test.h"

using coretest::finish_helper;
using coretest::start_helper;

// The primary thread's handle is waited on as well as the process: it is signalled once the helper
// has ended, and finish_helper must still give the code 42 after that wait.
TEST(Processes, ExitCodeAfterTheWait) {
  auto pi = start_helper("exit 42");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_NE(pi.dwProcessId, GetCurrentProcessId());
  EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(finish_helper(pi), 42u);
}

TEST(Processes, TerminateGivesTheCodeAndRunningProcessIsStillActive) {
  // The mutex name is built twice from the same tag, here and in the helper's command line, so the
  // two match only while unique_name repeats itself for a given tag.
  std::string ready = coretest::unique_name("run-ready");
  HANDLE m = CreateMutexA(nullptr, FALSE, coretest::unique_name("run-mx").c_str());
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  auto pi = start_helper("hold-mutex " + coretest::unique_name("run-mx") + " " + ready);
  // Nothing in this process sets the event, so once it is signalled the helper is known to be
  // running and the exit code read next belongs to a live process.
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A second handle, opened by process id, shows that the end and the exit code belong to the
  // process and not to the handle that terminated it.
  HANDLE opened = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
  EXPECT_EQ(WaitForSingleObject(opened, 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(opened, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 8));  // already ended
  CloseHandle(opened);
  // Still 7: the refused call with 8 has not replaced the first code.
  EXPECT_EQ(finish_helper(pi), 7u);
  CloseHandle(m);
  CloseHandle(r);
}

TEST(Processes, MissingProgramAndBadArguments) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // A writable array and not a literal, because CreateProcessA takes its command line as a buffer
  // it may change.
  char line[] = "no_such_program_here --flag";
  EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // With neither a program name nor a command line there is nothing to look up, so the error
  // concerns the arguments and not a missing file.
  EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD code;
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x3330), &code));
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0), nullptr);
}

// The next test names the same helper without a suffix; here the name ends in .exe and must still
// lead to it. The quotes keep a test folder with blanks in one piece.
TEST(Processes, ProgramNamedWithExeIsFound) {
  std::string line = "\"" + hbtest::test_dir() + "/core_helper.exe\" exit 3";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(finish_helper(pi), 3u);
}

// The child copies its command line into a named section that this test has mapped, so the text
// can be compared byte for byte. The lines, with their terminator, must fit the section's 512
// bytes.
TEST(Processes, AChildGetsItsCommandLineAsGiven) {
  std::string section = coretest::unique_name("cmdline");
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, section.c_str());
  ASSERT_NE(mapping, nullptr);
  auto* text = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(text, nullptr);
  std::string program = hbtest::test_dir() + "/core_helper";
  // No blank after the quoted name, doubled blanks, quotes, a line that
  // does not begin with the program: all kept.
  const std::string lines[] = {"\"" + program + "\"command-line " + section + "  \"a  b\"",
                               "not-the-program command-line " + section};
  for (const auto& given : lines) {
    // CreateProcessA gets a copy, so the line compared below is the one first given even if the
    // buffer is changed.
    std::string line = given;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The helper has to finish before the section is read. The section is not cleared between
    // rounds, so the second, shorter line compares equal only if the child writes its terminator
    // too.
    EXPECT_EQ(finish_helper(pi), 0u);
    EXPECT_EQ(std::string(text), given);
  }
  UnmapViewOfFile(text);
  CloseHandle(mapping);
}

struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

class CommandLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLines, SplitByThePlatformsQuotingRules) {
  char buf[512];
  int n = HbSplitCommandLine(GetParam().line, buf, sizeof buf);
  ASSERT_GE(n, 0);
  std::vector<std::string> got;
  // The arguments lie one after another, each with its null. An empty string would look like the
  // end of the list, so the loop also goes on while fewer than n are collected: for p "" the
  // second argument is found only because 1 < 2. After the last one a further null must follow, or
  // extra strings are read and the comparison fails.
  for (const char* p = buf; *p || static_cast<int>(got.size()) < n; p += std::strlen(p) + 1) got.emplace_back(p);
  EXPECT_EQ(got, GetParam().args) << GetParam().line;
}

// Backslashes count only before a quote: a\\b keeps both, while "a\\" halves them to one and the
// quote closes the argument. A doubled quote inside quotes stands for one quote.
INSTANTIATE_TEST_SUITE_P(
    Processes, CommandLines,
    ::testing::Values(SplitCase{"prog a b", {"prog", "a", "b"}},
                      SplitCase{"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
                      SplitCase{"p \"a b\" c", {"p", "a b", "c"}},
                      SplitCase{"p a\\\\b \\\"q\\\"", {"p", "a\\\\b", "\"q\""}},
                      SplitCase{"p \"a\\\\\" b", {"p", "a\\", "b"}},
                      SplitCase{"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
                      SplitCase{"p \"\"", {"p", ""}},
                      SplitCase{"  p\t x  ", {"p", "x"}}),
    [](const auto& info) { return hbtest::case_name(info.param.line); });

TEST(Processes, CommandLineSplitNeedsRoom) {
  // Four bytes cannot hold even the first argument, as prog needs five with its null.
  char small[4];
  EXPECT_EQ(HbSplitCommandLine("prog arg", small, sizeof small), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // This has to come before the line is replaced below, since it looks for the test program's own
  // name.
  EXPECT_NE(std::string(GetCommandLineA()).find("platform_core_tests"), std::string::npos);
  HbSetCommandLine("x.exe /silent");
  EXPECT_STREQ(GetCommandLineA(), "x.exe /silent");
  HbSetCommandLine(nullptr);
}
