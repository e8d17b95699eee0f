// The crash guard: each kind of fault reaches the filter once, on a stack of
// its own with the faulting frames intact; the filter may start a process
// and wait; other answers end the process. And 32-bit exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <windows.h>
#include <hb_platform_ext.h>
#include <hb_testing.h>
#include "core_test_util.h"
#include "hb_sanitizers.h"
#include "hb_test.h"

extern char** environ;

namespace {

// These tests fault on purpose (null stores, division by zero, a cut
// mapping) and leave the faulting frames without unwinding them: the
// sanitizers report the faults as findings and the frames' memory as leaks.
constexpr const char* kFaultsOnPurpose = "the crash guard's faults are deliberate";

// What the filter saw.
struct seen {
  int calls = 0;
  DWORD code = 0;
  ULONG_PTR info[2] = {};
  DWORD params = 0;
  CONTEXT context{};
  int marker = 0;               // read through the faulting frame's pointer
  uintptr_t filter_stack = 0;   // where the filter's own locals lie
  DWORD child_exit = ~0u;       // the process the filter started
};
seen g_seen;
// The address of the faulting frame's marker, kept as a number.
uintptr_t g_marker = 0;
volatile int* volatile g_null = nullptr;
volatile int g_zero = 0;

LONG WINAPI record(EXCEPTION_POINTERS* e) {
  int here = 0;
  ++g_seen.calls;
  g_seen.code = e->ExceptionRecord->ExceptionCode;
  g_seen.params = e->ExceptionRecord->NumberParameters;
  g_seen.info[0] = e->ExceptionRecord->ExceptionInformation[0];
  g_seen.info[1] = e->ExceptionRecord->ExceptionInformation[1];
  g_seen.context = *e->ContextRecord;
  g_seen.marker = g_marker ? *reinterpret_cast<volatile int*>(g_marker) : 0;
  g_seen.filter_stack = reinterpret_cast<uintptr_t>(&here);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Each fault happens in a frame that holds a marker.
DWORD WINAPI write_to_null(LPVOID) {
  volatile int marker = 4711;
  g_marker = reinterpret_cast<uintptr_t>(&marker);
  *g_null = 1;
  return 0;
}

DWORD WINAPI divide_by_zero(LPVOID) {
  volatile int marker = 4711;
  g_marker = reinterpret_cast<uintptr_t>(&marker);
  return static_cast<DWORD>(10 / g_zero);
}

DWORD WINAPI illegal_instruction(LPVOID) {
  volatile int marker = 4711;
  g_marker = reinterpret_cast<uintptr_t>(&marker);
  __builtin_trap();
}

DWORD WINAPI abort_program(LPVOID) {
  volatile int marker = 4711;
  g_marker = reinterpret_cast<uintptr_t>(&marker);
  std::abort();
}

// A file mapped, then cut short: touching its mapped page faults.
DWORD WINAPI touch_truncated_mapping(LPVOID) {
  volatile int marker = 4711;
  g_marker = reinterpret_cast<uintptr_t>(&marker);
  std::string path = hbtest::make_temp_dir("bus") + "/cut.bin";
  hbtest::write_file(path, std::string(8192, 'x'));
  int fd = ::open(path.c_str(), O_RDWR);
  auto* p = static_cast<volatile char*>(::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  ::ftruncate(fd, 0);
  ::close(fd);
  return static_cast<DWORD>(p[4096]);
}

int g_depth_sink = 0;
int recurse(int n) {
  volatile char room[512];
  room[0] = static_cast<char>(n);
  if (n == 1 << 30) return 0;  // far deeper than any stack
  return recurse(n + 1) + room[0];
}
DWORD WINAPI overflow_stack(LPVOID) {
  volatile int marker = 4711;
  g_marker = reinterpret_cast<uintptr_t>(&marker);
  g_depth_sink = recurse(0);
  return 0;
}

struct FaultCase {
  const char* label;
  HB_GUARDED_FUNCTION function;
  DWORD code;
};

class GuardedFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GuardedFaults, TheFilterSeesTheFaultOnceAndTheFunctionIsLeft) {
  HB_SKIP_UNDER_SANITIZERS(kFaultsOnPurpose);
  const FaultCase& c = GetParam();
  g_seen = {};
  g_marker = 0;
  DWORD result = 0;
  SetLastError(0);
  EXPECT_FALSE(HbGuardedCall(c.function, nullptr, record, &result));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNHANDLED_EXCEPTION));
  EXPECT_EQ(result, c.code);
  EXPECT_EQ(g_seen.calls, 1);
  EXPECT_EQ(g_seen.code, c.code);
  EXPECT_EQ(g_seen.marker, 4711) << "the faulting frame is intact while the filter runs";
  EXPECT_NE(g_seen.context.Rip, 0u);
  EXPECT_NE(g_seen.context.Rbp, 0u);
  auto marker = g_marker;
  // A leaf function may keep its locals in the 128 bytes below the stack
  // pointer; others keep them above it.
  EXPECT_LE(g_seen.context.Rsp, marker + 128) << "the faulting stack pointer lies below the frame";
  EXPECT_TRUE(g_seen.filter_stack < g_seen.context.Rsp - 65536 || g_seen.filter_stack > marker)
      << "the filter runs on a stack of its own";
  // The guard is left as it was: the next call returns normally.
  EXPECT_TRUE(HbGuardedCall([](LPVOID p) -> DWORD { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); },
                            reinterpret_cast<LPVOID>(42), record, &result));
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(g_seen.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, GuardedFaults,
    ::testing::Values(FaultCase{"SIGSEGV", write_to_null, EXCEPTION_ACCESS_VIOLATION},
                      FaultCase{"SIGSEGV of a full stack", overflow_stack, EXCEPTION_ACCESS_VIOLATION},
                      FaultCase{"SIGBUS", touch_truncated_mapping, EXCEPTION_IN_PAGE_ERROR},
                      FaultCase{"SIGILL", illegal_instruction, EXCEPTION_ILLEGAL_INSTRUCTION},
                      FaultCase{"SIGFPE", divide_by_zero, EXCEPTION_INT_DIVIDE_BY_ZERO},
                      FaultCase{"SIGABRT", abort_program, STATUS_FATAL_APP_EXIT}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Guard, AnAccessViolationSaysWhatAndWhere) {
  HB_SKIP_UNDER_SANITIZERS(kFaultsOnPurpose);
  g_seen = {};
  DWORD result = 0;
  EXPECT_FALSE(HbGuardedCall(write_to_null, nullptr, record, &result));
  EXPECT_EQ(g_seen.params, 2u);
  EXPECT_EQ(g_seen.info[0], 1u) << "a write";
  EXPECT_EQ(g_seen.info[1], 0u) << "at address 0";
}

LONG WINAPI start_and_wait(EXCEPTION_POINTERS* e) {
  record(e);
  PROCESS_INFORMATION pi = coretest::start_helper("exit 9");
  g_seen.child_exit = pi.hProcess ? coretest::finish_helper(pi) : ~1u;
  hbtest::write_file(hbtest::root_dir() + "/report.txt", "written in the filter");
  return EXCEPTION_EXECUTE_HANDLER;
}

TEST(Guard, TheFilterStartsAProcessWaitsAndWrites) {
  HB_SKIP_UNDER_SANITIZERS(kFaultsOnPurpose);
  g_seen = {};
  DWORD result = 0;
  EXPECT_FALSE(HbGuardedCall(write_to_null, nullptr, start_and_wait, &result));
  EXPECT_EQ(g_seen.child_exit, 9u);
  EXPECT_EQ(hbtest::read_file(hbtest::root_dir() + "/report.txt"), "written in the filter");
}

TEST(Guard, AFunctionThatReturnsIsNotFiltered) {
  g_seen = {};
  DWORD result = 0;
  EXPECT_TRUE(HbGuardedCall([](LPVOID) -> DWORD { return 0xFFFFFFFFu; }, nullptr, record, &result));
  EXPECT_EQ(result, 0xFFFFFFFFu);
  EXPECT_EQ(g_seen.calls, 0);
  EXPECT_FALSE(HbGuardedCall(nullptr, nullptr, record, &result));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

PROCESS_INFORMATION start_guard_helper(const std::string& args) {
  std::string line = "\"" + hbtest::test_dir() + "/guard_helper\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
  return pi;
}

// The exit code the parent sees, and what the filter left in its file.
struct GuardedProcessCase {
  const char* mode;
  DWORD exit_code;
  const char* mark;
};

TEST(Guard, OtherAnswersAndOtherThreadsEndTheProcess) {
  HB_SKIP_UNDER_SANITIZERS(kFaultsOnPurpose);
  const GuardedProcessCase cases[] = {
      {"entry", 0xFFFFFFFFu, "filtered"},
      {"continue-search", 128 + SIGSEGV, "searched"},
      {"other-thread", 128 + SIGSEGV, ""},
  };
  for (const auto& c : cases) {
    std::string mark = hbtest::make_temp_dir("mark") + "/mark.txt";
    PROCESS_INFORMATION pi = start_guard_helper(std::string(c.mode) + " " + mark);
    ASSERT_NE(pi.hProcess, nullptr) << c.mode;
    EXPECT_EQ(coretest::finish_helper(pi), c.exit_code) << c.mode;
    EXPECT_EQ(hbtest::read_file(mark), c.mark) << c.mode;
  }
}

// Codes that do not fit in 8 bits reach the waiting processes whole.
TEST(ExitCodes, ThirtyTwoBitCodesReachTheParent) {
  const std::pair<const char*, DWORD> cases[] = {
      {"exit -1", 0xFFFFFFFFu}, {"exit 70000", 70000u}, {"exit 255", 255u}, {"exit 3", 3u}};
  for (const auto& [args, code] : cases) {
    PROCESS_INFORMATION pi = coretest::start_helper(args);
    ASSERT_NE(pi.hProcess, nullptr) << args;
    EXPECT_EQ(coretest::finish_helper(pi), code) << args;
  }
  for (DWORD code : {0xFFFFFFFFu, 0x12345678u, 256u}) {
    PROCESS_INFORMATION pi = start_guard_helper("exit-process " + std::to_string(code));
    EXPECT_EQ(coretest::finish_helper(pi), code);
  }
}

// A process of the root that is not the parent sees the code too.
TEST(ExitCodes, AnotherProcessOfTheRootSeesTheCode) {
  std::string event_name = coretest::unique_name("go");
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
  std::string path = hbtest::test_dir() + "/guard_helper";
  char wait[] = "wait", code[] = "-2";
  char* args[] = {path.data(), wait, event_name.data(), code, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, args, environ), 0);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(process, nullptr);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  DWORD seen = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &seen));
  EXPECT_EQ(seen, 0xFFFFFFFEu);
  EXPECT_TRUE(hbtest::child_ended(pid, hbtest::kWaitMs, "the helper's end"));
  CloseHandle(process);
  CloseHandle(go);
}

}  // namespace
