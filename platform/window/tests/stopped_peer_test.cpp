// What a peer that is stopped or never reads costs the others: sends to it
// keep their time-outs, a thread waiting for room in its inbox answers what
// is sent to it meanwhile, no send waits for a third process that holds the
// inbox's lock, posts to it never wait, answers wait for no sender that
// does not read (one stopped for a while gets its answer when it goes on,
// even once the answering thread ended), a link to a peer that ended is let
// go whichever thread hears of it and a process under the same ids is
// reached at once, and a process out of descriptors rests its listener
// instead of spinning.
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
#include <functional>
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

// The helper's inbox filled while it is stopped, from this thread, linked
// with it first.
bool stop_with_full_inbox(peer& p) {
  if (SendMessageA(p.window, WM_USER + 1, 1, 2) != 3 || !p.stop()) return false;
  return sends_timed_out(p.window, 300) == 300;
}

// Ends a thread of the test whatever happened, after what lets it go.
struct joined {
  std::thread& thread;
  std::function<void()> let_go;
  ~joined() {
    if (let_go) let_go();
    if (thread.joinable()) thread.join();
  }
};

// This thread waits for room in a stopped peer's full inbox; a message
// another process sends it meanwhile is answered at once, as in its wait
// for an answer.
TEST_F(StoppedPeer, AThreadWaitingForRoomAnswersWhatIsSentToItMeanwhile) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  recording().answer(WM_USER + 3, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    *r = 7;
    return true;
  });
  peer full, prober;
  ASSERT_TRUE(full.start("full"));
  ASSERT_TRUE(prober.start("prober"));
  ASSERT_EQ(SendMessageA(prober.window, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 107);  // linked with this thread
  ASSERT_TRUE(stop_with_full_inbox(full));
  std::promise<void> sending;
  bool answered = false;
  DWORD_PTR probed = 0;
  std::thread probe([&, started = sending.get_future()] {
    if (ready_within(started, kWaitMs, "the send into the full inbox"))
      answered = SendMessageTimeoutA(prober.window, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0, SMTO_NORMAL,
                                     kWaitMs, &probed);
    full.go_on();  // lets this thread's send go
  });
  joined end{probe, {}};
  sending.set_value();
  EXPECT_EQ(SendMessageA(full.window, WM_USER + 1, 40, 2), 42);
  probe.join();
  EXPECT_TRUE(answered) << "the probe was not answered while this thread waited for room";
  EXPECT_EQ(probed, 107u);
  DestroyWindow(mine);
}

// A thread of this process and the helper "other" send to each other while
// each one's inbox is full: the thread waits for room in other's, and other,
// waiting for room in the thread's, sends to it. A stopped "holder" holds
// other back meanwhile, and a sender that never reads fills the thread's
// inbox. Both sends end.
TEST_F(StoppedPeer, TwoProcessesThatSendToEachOtherWithBothInboxesFullBothGetTheirAnswers) {
  recording().answer(WM_USER + 1, [](HWND, UINT, WPARAM w, LPARAM l, LRESULT* r) {
    *r = static_cast<LRESULT>(w) + l;
    return true;
  });
  peer other, holder;
  ASSERT_TRUE(other.start("other"));
  ASSERT_TRUE(holder.start("holder"));
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr), done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::promise<HWND> made;
  std::promise<void> sending;
  LRESULT answer = 0;
  std::thread sender([&] {
    HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
    // Linked with other both ways.
    const bool linked = SendMessageA(other.window, WM_USER + 1, 1, 2) == 3 &&
                        SendMessageA(other.window, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0) == 100;
    made.set_value(linked ? mine : nullptr);
    if (linked && WaitForSingleObject(go, kWaitMs) == WAIT_OBJECT_0) {
      sending.set_value();
      answer = SendMessageA(other.window, WM_USER + 1, 40, 2);
    }
    EXPECT_TRUE(pump_until_signalled(done, kWaitMs, "the test's end"));
    DestroyWindow(mine);
  });
  running_program rogue;
  // A send that did not end does once other is gone.
  joined end{sender, [&] {
               for (running_program* r : {&rogue, &other.program, &holder.program}) {
                 r->send_signal(SIGKILL);
                 r->wait();  // gone, not a zombie that still looks alive
               }
               SetEvent(go);
               SetEvent(done);
             }};
  auto mine_made = made.get_future();
  ASSERT_TRUE(ready_within(mine_made, kWaitMs, "the sending thread's links"));
  const HWND mine = mine_made.get();
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(SendMessageA(other.window, WM_USER + 1, 1, 2), 3);
  ASSERT_EQ(SendMessageA(other.window, WM_USER + 2, reinterpret_cast<WPARAM>(holder.window), 0), 100);
  ASSERT_TRUE(stop_with_full_inbox(holder));
  // Other waits for room in holder's inbox while its own fills.
  ASSERT_TRUE(PostMessageA(other.window, WM_USER + 10, reinterpret_cast<WPARAM>(holder.window),
                           reinterpret_cast<LPARAM>(mine)));
  ASSERT_TRUE(other.program.read_until("holding"));
  sends_timed_out(other.window, 300);
  // The thread sends to other; a sender that never reads fills its inbox.
  SetEvent(go);
  ASSERT_TRUE(ready_within(sending.get_future(), kWaitMs, "the thread's send"));
  ASSERT_TRUE(rogue.start({test_dir() + "/window_rogue_sender", "link", std::to_string(::getpid()),
                           std::to_string(HbHwndToU32(mine)), std::to_string(WM_USER + 1), "300"}));
  ASSERT_TRUE(rogue.read_until("sent ")) << rogue.output();
  // Holder gone, other sends to the thread.
  holder.program.send_signal(SIGKILL);
  holder.program.wait();
  ASSERT_TRUE(other.program.read_until("held "));
  const bool other_sent = other.program.read_until("sent ");
  EXPECT_TRUE(other_sent) << "other's send to the thread did not end";
  EXPECT_NE(other.program.output().find("sent 3\n"), std::string::npos) << other.program.output();
  if (!other_sent) {  // lets the thread's send go
    other.program.send_signal(SIGKILL);
    other.program.wait();
  }
  SetEvent(done);
  sender.join();
  EXPECT_EQ(answer, 42);
  CloseHandle(go);
  CloseHandle(done);
}

// A third process stopped while it holds the lock of the receiver's inbox,
// or of the sender's own, where the answers go: a send with no time-out
// goes on without it, and so do the next ones.
class HeldInboxLock : public StoppedPeer, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Ways, HeldInboxLock, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "OfTheSender" : "OfTheReceiver");
});

TEST_P(HeldInboxLock, ASendWithNoTimeOutWaitsForNoThirdProcessThatHoldsIt) {
  const bool senders = GetParam();
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  peer p;
  ASSERT_TRUE(p.start("locked"));
  ASSERT_EQ(SendMessageA(p.window, WM_USER + 1, 1, 2), 3);
  running_program holder;
  const int32_t pid = senders ? static_cast<int32_t>(::getpid()) : p.program.pid();
  const HWND locked = senders ? mine : p.window;
  ASSERT_TRUE(holder.start({test_dir() + "/window_rogue_sender", "hold", std::to_string(pid),
                            std::to_string(HbHwndToU32(locked)), std::to_string(WM_USER + 1), "1"}));
  ASSERT_TRUE(holder.read_until("holding")) << holder.output();
  int status = 0;
  ASSERT_EQ(::waitpid(holder.pid(), &status, WUNTRACED), holder.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  // A send that did not end does once the holder is gone.
  std::promise<void> sent;
  bool in_time = false;
  std::thread release([&, ended = sent.get_future()] {
    in_time = ready_within(ended, kWaitMs, "the sends past the held lock");
    holder.send_signal(SIGKILL);
  });
  joined end{release, [&] { sent.set_value(); }};
  const LRESULT first = SendMessageA(p.window, WM_USER + 1, 40, 2);
  const LRESULT second = SendMessageA(p.window, WM_USER + 1, 50, 8);
  sent.set_value();
  end.let_go = nullptr;
  release.join();
  EXPECT_TRUE(in_time) << "a send waited for the process that held the lock";
  EXPECT_EQ(first, 42);
  EXPECT_EQ(second, 58);
  DestroyWindow(mine);
}

// The helper sends to a thread of this process, which stops it, fills its
// inbox, answers and ends before the helper reads again: the answer is
// kept past the thread's end and reaches the helper when it goes on.
TEST_F(StoppedPeer, AnAnswerKeptForAFullInboxOutlivesTheThreadThatMadeIt) {
  peer p;
  ASSERT_TRUE(p.start("reads late"));
  bool was_stopped = false;
  int timed_out = 0;
  recording().answer(WM_USER + 3, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    was_stopped = p.stop();
    for (int i = 0; i < 300; ++i) {
      DWORD_PTR x = 0;
      if (!SendMessageTimeoutA(p.window, WM_USER + 1, i, 0, SMTO_BLOCK, 5, &x) && GetLastError() == ERROR_TIMEOUT)
        ++timed_out;
    }
    PostQuitMessage(0);
    *r = 7;
    return true;
  });
  std::promise<HWND> made;
  std::thread answering([&] {
    HWND mine = make_window(WS_POPUP, nullptr, 0, "answers and ends");
    // Linked with the helper: it can fill its inbox.
    const bool linked = SendMessageA(p.window, WM_USER + 1, 1, 2) == 3;
    made.set_value(linked ? mine : nullptr);
    if (linked) {
      EXPECT_TRUE(pump_until_quit(kWaitMs, "the helper's message"));
    }
    DestroyWindow(mine);
  });
  // The helper goes on once the thread has ended.
  std::thread continuer([&] {
    answering.join();
    p.go_on();
  });
  joined end{continuer, {}};
  auto mine_made = made.get_future();
  ASSERT_TRUE(ready_within(mine_made, kWaitMs, "the answering thread's link"));
  const HWND mine = mine_made.get();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(SendMessageA(p.window, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 107);
  continuer.join();
  EXPECT_TRUE(was_stopped);
  EXPECT_EQ(timed_out, 300);
}

// Voluntary context switches of the calling thread so far: a thread that
// never sleeps makes none.
long sleeps_of_this_thread() {
  std::ifstream status("/proc/thread-self/status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// A connection to a process's endpoint, not waited for; -1 when refused.
int connect_now(int pid);

// Posts toward processes that read nothing: on a connection already open
// they are kept up to the queue's quota, then refused as by a full queue;
// toward a process whose listener's backlog is full they are refused so at
// once; none of them sleeps. Toward a process that ended they are refused
// as to a window that does not exist. The stopped one takes what was kept
// when it goes on.
TEST_F(StoppedPeer, PostsTowardAStoppedProcessNeverWaitAndSayWhyTheyFail) {
  peer connected, unconnected;
  ASSERT_TRUE(connected.start("posted to"));
  ASSERT_TRUE(unconnected.start("never posted to"));
  ASSERT_TRUE(PostMessageA(connected.window, WM_USER + 5, 1, 0));
  ASSERT_TRUE(connected.program.read_until("posted 1"));
  ASSERT_TRUE(connected.stop());
  ASSERT_TRUE(unconnected.stop());
  std::vector<int> backlog;
  for (int fd; backlog.size() < 1000 && (fd = connect_now(unconnected.program.pid())) >= 0;) backlog.push_back(fd);
  ASSERT_LT(backlog.size(), 1000u);

  constexpr int kMost = 20000;
  const long slept_before = sleeps_of_this_thread();
  int kept = 0;
  while (kept < kMost && PostMessageA(connected.window, WM_USER + 5, 2, 0)) ++kept;
  const DWORD full_error = GetLastError();
  SetLastError(0);
  const BOOL to_backlog = PostMessageA(unconnected.window, WM_USER + 5, 3, 0);
  const DWORD backlog_error = GetLastError();
  const long slept = sleeps_of_this_thread() - slept_before;
  for (int fd : backlog) ::close(fd);
  EXPECT_GE(kept, 10000);
  EXPECT_LT(kept, kMost);
  EXPECT_EQ(full_error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_FALSE(to_backlog);
  EXPECT_EQ(backlog_error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_EQ(slept, 0) << "a post waited";

  unconnected.program.send_signal(SIGKILL);
  unconnected.program.wait();
  SetLastError(0);
  EXPECT_FALSE(PostMessageA(unconnected.window, WM_USER + 5, 4, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  connected.go_on();
  EXPECT_TRUE(connected.program.read_until("posted 2"));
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
  // Room for one more link: its connection and the four descriptors of an inbox.
  ASSERT_GT(SendMessageA(p.window, WM_USER + 8, 5, 0), 0);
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
