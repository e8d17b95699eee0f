// What a peer that is stopped or never reads costs the others: sends to it
// keep their time-outs, answers wait for no sender that does not read (one
// stopped for a while gets its answer when it goes on), a link to a peer
// that ended is let go whichever thread hears of it and a process under
// the same ids is reached at once, and a process out of descriptors rests
// its listener instead of spinning.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <hb_testing.h>

#include "hb_recording.h"
#include "hb_test.h"
#include "hb_waits.h"

extern char** environ;

using namespace hbtest;

namespace {

// The window helper (window_helper.cpp) in a process of its own.
class peer {
 public:
  bool start(const std::string& title) {
    if (!program.start({test_dir() + "/window_test_helper", title}) || !program.read_until("ready ")) return false;
    unsigned handle = 0;
    const char* line = program.output().c_str() + program.output().find("ready ");
    if (std::sscanf(line, "ready %u", &handle) != 1) return false;
    window = HbU32ToHwnd(handle);
    return true;
  }
  bool stop() const {
    ::kill(program.pid(), SIGSTOP);
    int status = 0;
    return ::waitpid(program.pid(), &status, WUNTRACED) == program.pid() && WIFSTOPPED(status);
  }
  void go_on() const { ::kill(program.pid(), SIGCONT); }
  running_program program;
  HWND window = nullptr;
};

class StoppedPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
  }
};

// Sends with a time-out of 5 ms, alternately SMTO_NORMAL and
// SMTO_ABORTIFHUNG; how many ended by their time-out.
int sends_timed_out(HWND window, int count) {
  int timed_out = 0;
  for (int i = 0; i < count; ++i) {
    DWORD_PTR r = 0;
    SetLastError(0);
    if (!SendMessageTimeoutA(window, WM_USER + 1, i, 0, i % 2 ? SMTO_ABORTIFHUNG : SMTO_NORMAL, 5, &r) &&
        GetLastError() == ERROR_TIMEOUT)
      ++timed_out;
  }
  return timed_out;
}

// To the stopped peer: from a thread linked with it before it stopped,
// more sends than its inbox holds; from a thread that never was, more than
// its listener's backlog holds (each a new connection).
TEST_F(StoppedPeer, SendsWithATimeOutEachEndByItAndThePeerAnswersOnceItGoesOn) {
  peer p;
  ASSERT_TRUE(p.start("stopped"));
  constexpr int kLinked = 400, kUnlinked = 100;
  std::promise<void> linked, stopped;
  auto sender = std::async(std::launch::async, [&] {
    EXPECT_EQ(SendMessageA(p.window, WM_USER + 1, 1, 2), 3);
    linked.set_value();
    if (!ready_within(stopped.get_future(), kWaitMs, "the peer stopped")) return 0;
    return sends_timed_out(p.window, kLinked);
  });
  EXPECT_TRUE(ready_within(linked.get_future(), kWaitMs, "the first send to the peer"));
  const bool was_stopped = p.stop();
  stopped.set_value();
  const bool ended = sender.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready;
  auto unlinked = std::async(std::launch::async, [&] { return ended ? sends_timed_out(p.window, kUnlinked) : 0; });
  const bool unlinked_ended = unlinked.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready;
  p.go_on();  // lets a send that did not end go
  ASSERT_TRUE(was_stopped);
  ASSERT_TRUE(ended) << "a send into the full inbox did not end";
  EXPECT_EQ(sender.get(), kLinked);
  ASSERT_TRUE(unlinked_ended) << "a send into the full backlog did not end";
  EXPECT_EQ(unlinked.get(), kUnlinked);
  // It takes what came meanwhile, then this.
  EXPECT_EQ(SendMessageA(p.window, WM_USER + 1, 40, 2), 42);
}

// A process that sends to the helper's window and reads nothing back, over
// a link (its own inbox fills with the answers) or a plain connection.
class NeverReading : public StoppedPeer, public ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(Ways, NeverReading, ::testing::Values("link", "conn"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(NeverReading, ASenderThatReadsNoAnswerLosesItsLinkAndHoldsUpNobody) {
  peer p;
  ASSERT_TRUE(p.start("read by nobody"));
  ASSERT_EQ(SendMessageA(p.window, WM_USER + 1, 1, 2), 3);
  running_program rogue;
  ASSERT_TRUE(rogue.start({test_dir() + "/window_rogue_sender", GetParam(), std::to_string(p.program.pid()),
                           std::to_string(HbHwndToU32(p.window)), std::to_string(WM_USER + 1), "3000"}));
  ASSERT_TRUE(rogue.read_until("sent ")) << rogue.output();
  // Answered after the rogue's sends, which the helper took first.
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(p.window, WM_USER + 1, 40, 2, SMTO_NORMAL, kWaitMs, &r));
  EXPECT_EQ(r, 42u);
  EXPECT_TRUE(rogue.read_until("ended")) << rogue.output();
}

// The helper sends to this thread's window and waits without a time-out;
// while this thread handles it, the helper stops and its inbox fills, so
// the answer finds no room. Once the helper goes on, the answer reaches it.
TEST_F(StoppedPeer, ASenderStoppedWhileItWaitsGetsItsAnswerWhenItGoesOn) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  peer p;
  ASSERT_TRUE(p.start("stops while it waits"));
  HANDLE filled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int timed_out = 0;
  bool was_stopped = false;
  recording().answer(WM_USER + 3, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    was_stopped = p.stop();
    for (int i = 0; i < 300; ++i) {
      DWORD_PTR x = 0;
      if (!SendMessageTimeoutA(p.window, WM_USER + 1, i, 0, SMTO_BLOCK, 5, &x) && GetLastError() == ERROR_TIMEOUT)
        ++timed_out;
    }
    SetEvent(filled);
    *r = 7;
    return true;
  });
  recording().answer(WM_USER + 4, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    p.go_on();
    *r = 0;
    return true;
  });
  // Another thread has the helper go on through this thread, which takes
  // its message only once it has answered the helper.
  bool rescued = false;
  std::thread continuer([&] {
    DWORD_PTR x = 0;
    if (WaitForSingleObject(filled, kWaitMs) == WAIT_OBJECT_0 &&
        SendMessageTimeoutA(mine, WM_USER + 4, 0, 0, SMTO_NORMAL, kWaitMs, &x))
      return;
    rescued = true;
    p.go_on();
  });
  EXPECT_EQ(SendMessageA(p.window, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 107);
  continuer.join();
  EXPECT_TRUE(was_stopped);
  EXPECT_FALSE(rescued) << "this thread did not come back from its answer";
  EXPECT_EQ(timed_out, 300);
  CloseHandle(filled);
  DestroyWindow(mine);
}

// Descriptors open in this process and inboxes it maps.
struct holdings {
  int descriptors = 0;
  int inboxes = 0;
};
holdings held_now() {
  holdings h;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++h.descriptors;
    ::closedir(d);
  }
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("hb-inbox") != std::string::npos) ++h.inboxes;
  return h;
}

// Links this thread with a helper, ends the helper and waits until the link
// holds nothing any more, this thread meanwhile waiting for messages or
// (an object only) not reading its inbox; true when it was let go.
bool link_let_go_after_peer_ends(peer& p, bool wait_for_messages) {
  const holdings before = held_now();
  if (SendMessageA(p.window, WM_USER + 1, 1, 2) != 3) return false;
  const holdings linked = held_now();
  EXPECT_GT(linked.descriptors, before.descriptors);
  EXPECT_GT(linked.inboxes, before.inboxes);
  p.program.send_signal(SIGKILL);
  p.program.wait();
  auto let_go = [&] {
    const holdings now = held_now();
    return now.descriptors <= before.descriptors && now.inboxes <= before.inboxes;
  };
  if (wait_for_messages) return pump_until(let_go, kWaitMs, "the link to let go", 10);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool seen = false;
  std::thread watcher([&] {
    seen = pump_until(let_go, kWaitMs, "the link to let go", 10);
    SetEvent(done);
  });
  WaitForSingleObject(done, 2 * kWaitMs);
  watcher.join();
  CloseHandle(done);
  return seen;
}

class EndedPeer : public StoppedPeer, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Ways, EndedPeer, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "OwnerWaitsForMessages" : "OwnerWaitsOnAnObject");
});

TEST_P(EndedPeer, ALinkToAPeerThatEndedIsLetGoWithoutAnotherSend) {
  // This thread's own inbox comes with its first link.
  peer other;
  ASSERT_TRUE(other.start("other"));
  ASSERT_EQ(SendMessageA(other.window, WM_USER + 1, 1, 1), 2);
  peer p;
  ASSERT_TRUE(p.start("ends"));
  EXPECT_TRUE(link_let_go_after_peer_ends(p, GetParam()));
}

// Starts the helper as process want (a pid free again), its output on
// *out; -1 when the system lets no process choose its pid.
pid_t start_as(pid_t want, const std::string& title, int* out) {
  struct {
    uint64_t flags, pidfd, child_tid, parent_tid, exit_signal, stack, stack_size, tls, set_tid, set_tid_size;
  } args{};
  args.exit_signal = SIGCHLD;
  args.set_tid = reinterpret_cast<uint64_t>(&want);
  args.set_tid_size = 1;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::string path = test_dir() + "/window_test_helper", name = title;
  char* argv[] = {path.data(), name.data(), nullptr};
  const long pid = ::syscall(SYS_clone3, &args, sizeof args);
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::execve(argv[0], argv, environ);
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  *out = fds[0];
  return static_cast<pid_t>(pid);
}

// The window a helper started so names in its first line, or null.
HWND ready_window(int out) {
  std::string line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{out, POLLIN, 0};
    char c[256];
    ssize_t n = 0;
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1 || (n = ::read(out, c, sizeof c)) <= 0)
      return nullptr;
    line.append(c, static_cast<size_t>(n));
  }
  unsigned handle = 0;
  return std::sscanf(line.c_str(), "ready %u", &handle) == 1 ? HbU32ToHwnd(handle) : nullptr;
}

TEST_F(StoppedPeer, AProcessThatTookTheIdsOfOneThatEndedIsReachedAtTheFirstSend) {
  peer other;  // this thread's own inbox comes with its first link
  ASSERT_TRUE(other.start("other"));
  ASSERT_EQ(SendMessageA(other.window, WM_USER + 1, 1, 1), 2);
  peer first;
  ASSERT_TRUE(first.start("first"));
  const pid_t ids = first.program.pid();  // its window's thread is its main thread: the same number
  // This thread does not read its inbox meanwhile: the I/O thread hears of
  // the end.
  EXPECT_TRUE(link_let_go_after_peer_ends(first, false));
  int out = -1;
  const pid_t again = start_as(ids, "again", &out);
  if (again < 0) GTEST_SKIP() << "this system lets no process choose its pid";
  const HWND window = ready_window(out);
  EXPECT_NE(window, nullptr);
  if (window) {
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 2, 3), 5);
  }
  ::kill(again, SIGKILL);
  ::waitpid(again, nullptr, 0);
  ::close(out);
}

// A connection to a process's endpoint, not waited for; -1 when refused.
int connect_now(int pid) {
  const std::string path = std::string(HbRuntimePath()) + "/w" + std::to_string(pid) + ".sock";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path - 1));
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

TEST_F(StoppedPeer, AProcessOutOfDescriptorsRestsItsListenerAndTakesConnectionsOnceItHasSomeAgain) {
  peer p;
  ASSERT_TRUE(p.start("out of descriptors"));
  ASSERT_EQ(SendMessageA(p.window, WM_USER + 1, 1, 2), 3);  // linked: its answers need no descriptor
  ASSERT_GT(SendMessageA(p.window, WM_USER + 8, 4, 0), 0);
  // More connections than it can take: the rest wait in its backlog.
  std::vector<int> held;
  for (int i = 0; i < 60; ++i)
    if (const int fd = connect_now(p.program.pid()); fd >= 0) held.push_back(fd);
  ASSERT_GT(held.size(), 8u);
  EXPECT_TRUE(pump_until([&] { return SendMessageA(p.window, WM_USER + 9, 0, 0) >= 3; }, kWaitMs,
                         "the listener to rest three times", 10));
  // Its descriptors back, a new link (from another thread) is taken.
  for (int fd : held) ::close(fd);
  auto fresh = std::async(std::launch::async, [&] { return SendMessageA(p.window, WM_USER + 1, 2, 3); });
  ASSERT_EQ(fresh.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
  EXPECT_EQ(fresh.get(), 5);
}

}  // namespace
