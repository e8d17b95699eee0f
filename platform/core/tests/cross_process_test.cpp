// Kernel objects seen from two real processes of one machine root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <signal.h>

#include <windows.h>
#include "core_test_util.h"

using coretest::finish_helper;
using coretest::start_helper;
using coretest::unique_name;

// Checks that named events, mutexes, sections and file share modes work between this process and
// core_helper, started as a second one. A test usually creates its objects first, because the
// helper mostly opens them by name, then passes the names as arguments. Where the helper must hold
// something, the test waits for its ready event before checking anything. finish_helper then waits
// for the process, closes its handles and gives the exit code, which names the step that failed.
// Later tests run the helper in another pid namespace, through unshare.
TEST(CrossProcess, EventSetByAnotherProcessEndsTheWait) {
  std::string name = unique_name("xev");
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
  auto pi = start_helper("set-event " + name);
  ASSERT_NE(pi.hProcess, nullptr);
  // The event starts unset and this process never sets it, so only the helper can end the wait.
  EXPECT_EQ(WaitForSingleObject(e, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(finish_helper(pi), 0u);
  CloseHandle(e);
}

TEST(CrossProcess, NamedEventSeenByAnotherProcessOnlyWhileAHandleIsOpen) {
  std::string name = unique_name("xlife");
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
  auto pi = start_helper("exists " + name);
  EXPECT_EQ(finish_helper(pi), 0u);
  // The first helper has ended and its handle with it, so this closes the last one and the name
  // must vanish.
  CloseHandle(e);
  pi = start_helper("exists " + name);
  // Exactly 1 means that the open failed; wrong arguments would give 100.
  EXPECT_EQ(finish_helper(pi), 1u);
}

TEST(CrossProcess, NamedEventOfAKilledProcessGoesWithIt) {
  std::string name = unique_name("xkill"), ready = unique_name("xkill-ready");
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  auto pi = start_helper("create-event " + name + " " + ready);
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  HANDLE seen = OpenEventA(SYNCHRONIZE, FALSE, name.c_str());
  EXPECT_NE(seen, nullptr);
  // This handle would keep the event alive after the helper's death and spoil the check below.
  CloseHandle(seen);
  TerminateProcess(pi.hProcess, 1);
  // Waits until the process is really gone; a check straight after TerminateProcess could come too
  // early.
  finish_helper(pi);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(r);
}

TEST(CrossProcess, ZeroWaitOnAMutexHeldByAnotherProcessFailsAtOnce) {
  std::string name = unique_name("xmx"), ready = unique_name("xmx-ready");
  // Created without an owner, before the helper starts: the helper only opens the mutex, then
  // takes it.
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  auto pi = start_helper("hold-mutex " + name + " " + ready);
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  HANDLE again = CreateMutexA(nullptr, TRUE, name.c_str());  // initial owner ignored: it exists
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The release fails because this thread does not own the mutex, which shows that asking for
  // ownership above had no effect.
  EXPECT_FALSE(ReleaseMutex(again));
  TerminateProcess(pi.hProcess, 9);
  // The code given to TerminateProcess comes back as the exit code, so the helper was still
  // holding the mutex until then.
  EXPECT_EQ(finish_helper(pi), 9u);
  CloseHandle(again);
  CloseHandle(m);
  CloseHandle(r);
}

TEST(CrossProcess, MutexOfAKilledHolderIsAbandonedToTheNextWaiter) {
  std::string name = unique_name("xab"), ready = unique_name("xab-ready");
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  auto pi = start_helper("hold-mutex " + name + " " + ready);
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  // A plain SIGKILL gives the helper no chance to release the mutex or to run any cleanup.
  ASSERT_EQ(::kill(static_cast<pid_t>(pi.dwProcessId), SIGKILL), 0);
  EXPECT_EQ(WaitForSingleObject(m, 30000), WAIT_ABANDONED);
  // Ownership came with it.
  EXPECT_TRUE(ReleaseMutex(m));
  // Abandonment is reported once: after a proper release the next wait is an ordinary one.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);
  finish_helper(pi);
  CloseHandle(m);
  CloseHandle(r);
}

TEST(CrossProcess, NamedMutexExcludesAcrossProcesses) {
  std::string mutex = unique_name("xcount"), section = unique_name("xcount-mem"), go = unique_name("xcount-go");
  HANDLE m = CreateMutexA(nullptr, FALSE, mutex.c_str());
  HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(long), section.c_str());
  // Manual reset, so one SetEvent lets both helpers through, even one that reaches its wait later.
  // An auto-reset event would release just one.
  HANDLE g = CreateEventA(nullptr, TRUE, FALSE, go.c_str());
  auto* counter = static_cast<volatile long*>(MapViewOfFile(s, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(counter, nullptr);
  const int n = 2000;
  auto a = start_helper("count " + mutex + " " + section + " " + std::to_string(n) + " " + go);
  auto b = start_helper("count " + mutex + " " + section + " " + std::to_string(n) + " " + go);
  SetEvent(g);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(WaitForSingleObject(m, hbtest::kWaitMs), WAIT_OBJECT_0) << "the counting mutex";
    long v = *counter;
    // Yielding between the read and the write gives the others a chance to run there, so a mutex
    // that fails to exclude loses updates.
    SwitchToThread();
    *counter = v + 1;
    ReleaseMutex(m);
  }
  EXPECT_EQ(finish_helper(a, 120000), 0u);
  EXPECT_EQ(finish_helper(b, 120000), 0u);
  // This process and two helpers add 2000 each, so 6000; each lost update would leave the counter
  // lower.
  EXPECT_EQ(*counter, 3 * n);
  UnmapViewOfFile(const_cast<long*>(counter));
  CloseHandle(s);
  CloseHandle(m);
  CloseHandle(g);
}

TEST(CrossProcess, NamedSectionIsSeenAndWrittenByAnotherProcess) {
  std::string name = unique_name("xsec");
  HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, name.c_str());
  ASSERT_NE(s, nullptr);
  // Creating returns a handle for a new and for an existing section alike; only the last error
  // tells which it was, so it is read at once.
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE again = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  auto* text = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(text, nullptr);
  std::strcpy(text, "hello");
  // The helper exits with 4 unless it reads "hello", then writes "answer" over it, so both
  // directions are tested.
  auto pi = start_helper("section " + name + " hello answer");
  EXPECT_EQ(finish_helper(pi), 0u);
  EXPECT_STREQ(text, "answer");
  UnmapViewOfFile(text);
  CloseHandle(s);
}

namespace {

// The fork matters: a new pid namespace takes in only the children of the process that asks for
// it. The trailing space separates the options from the program added after them.
constexpr char kUnshare[] = "/usr/bin/unshare -pf --kill-child --mount-proc ";

// Starts the helper in a pid namespace of its own with /proc to match, as a
// sandbox that shares the root runs it. The handle is unshare's: it ends
// with the helper, and takes the helper with it when it is ended.
PROCESS_INFORMATION start_helper_elsewhere(const std::string& args) {
  std::string line = kUnshare + ("\"" + hbtest::test_dir() + "/core_helper\" " + args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
  return pi;
}

// Kills the helper that unshare runs and waits for unshare, which ends
// once the helper has: its exit code.
DWORD kill_helper_elsewhere(PROCESS_INFORMATION& pi) {
  // The main thread's id equals the process id, so for pid 412 this is
  // /proc/412/task/412/children.
  const std::string children = "/proc/" + std::to_string(pi.dwProcessId) + "/task/" +
                               std::to_string(pi.dwProcessId) + "/children";
  if (FILE* f = std::fopen(children.c_str(), "re")) {
    // This process's /proc lists the children by the pids valid here, so kill can use them
    // although the helper has another pid in its own namespace.
    long child = 0;
    while (std::fscanf(f, "%ld", &child) == 1) ::kill(static_cast<pid_t>(child), SIGKILL);
    std::fclose(f);
  }
  // If the list could not be read, finish_helper times out and ends unshare, and --kill-child then
  // ends the helper.
  return finish_helper(pi);
}

// Tries it out with /bin/true: exit code 0 means that the namespace was made and the program ran
// in it.
bool namespaces_allowed() {
  std::string line = kUnshare + std::string("/bin/true");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  return finish_helper(pi) == 0;
}

}  // namespace

// A process of another pid namespace sees none of this one's by its pid:
// what this process holds stays its own (a section it opens keeps its
// file), a mutex it holds is not taken for abandoned, and what it held goes
// once it ends.
TEST(CrossProcess, AProcessOfAnotherPidNamespaceTakesNoHolderForEndedAndIsNotTakenForEnded) {
  if (!namespaces_allowed()) GTEST_SKIP() << "this machine lets this user make no pid namespace (unshare -pf)";
  const std::string section = unique_name("xns-sec");
  HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, section.c_str());
  ASSERT_NE(s, nullptr);
  auto* text = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(text, nullptr);
  std::strcpy(text, "hello");
  auto pi = start_helper_elsewhere("section " + section + " hello there");
  EXPECT_EQ(finish_helper(pi), 0u);
  EXPECT_STREQ(text, "there");
  // If the first helper had dropped the section as one whose holder was gone, this open by name
  // would fail with exit code 2.
  pi = start_helper("section " + section + " there here");  // still the one section
  EXPECT_EQ(finish_helper(pi), 0u);
  EXPECT_STREQ(text, "here");
  UnmapViewOfFile(text);
  CloseHandle(s);

  const std::string mutex = unique_name("xns-mx"), ready = unique_name("xns-ready"), made = unique_name("xns-ev");
  HANDLE m = CreateMutexA(nullptr, FALSE, mutex.c_str());
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  pi = start_helper_elsewhere("hold-mutex " + mutex + " " + ready);
  ASSERT_EQ(WaitForSingleObject(r, hbtest::kWaitMs), WAIT_OBJECT_0);
  // The holder is alive but its own pid means nothing here; the answer must be a timeout, not an
  // abandoned mutex.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  // The helper died by a signal, so unshare does not end with 0.
  EXPECT_NE(kill_helper_elsewhere(pi), 0u);
  EXPECT_EQ(WaitForSingleObject(m, hbtest::kWaitMs), WAIT_ABANDONED);
  ReleaseMutex(m);

  // The event is manual reset and still set by the last helper; without this the next wait would
  // return before the new event exists.
  ResetEvent(r);
  pi = start_helper_elsewhere("create-event " + made + " " + ready);
  ASSERT_EQ(WaitForSingleObject(r, hbtest::kWaitMs), WAIT_OBJECT_0);
  HANDLE seen = OpenEventA(SYNCHRONIZE, FALSE, made.c_str());
  EXPECT_NE(seen, nullptr);
  CloseHandle(seen);
  kill_helper_elsewhere(pi);
  // No handle is open here and the helper is dead, so its event must be gone even though it lived
  // in another namespace.
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, made.c_str()), nullptr);
  CloseHandle(m);
  CloseHandle(r);
}

TEST(CrossProcess, ShareModesHoldBetweenProcesses) {
  std::string path = hbtest::make_temp_dir("xshare") + "/locked.dat";
  std::string ready = unique_name("xshare-ready");
  HANDLE r = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
  // The helper creates the file, opens it for reading and writing, and lets others only read.
  auto pi = start_helper("hold-file " + path + " " + std::to_string(FILE_SHARE_READ) + " " + ready);
  ASSERT_EQ(WaitForSingleObject(r, 30000), WAIT_OBJECT_0);
  // Sharing everything on this side does not help: the holder does not share writing, so asking
  // for write access fails.
  HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  EXPECT_EQ(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // It holds write access: a reader must share writing.
  HANDLE rd = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(rd, INVALID_HANDLE_VALUE);
  // Both directions now agree: the holder shares reading, and this open shares the writing that
  // the holder has.
  rd = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(rd, INVALID_HANDLE_VALUE);
  CloseHandle(rd);
  // Deleting needs every open handle to share deletion, and the helper's share mode does not
  // include it.
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  TerminateProcess(pi.hProcess, 1);
  finish_helper(pi);
  // The holder's share record went with it.
  w = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(w, INVALID_HANDLE_VALUE);
  CloseHandle(w);
  CloseHandle(r);
}
