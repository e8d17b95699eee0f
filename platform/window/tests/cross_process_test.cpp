// Windows of other processes: finding them, sending to them, time-outs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <hb_testing.h>

#include "hb_test.h"
#include "hb_recording.h"
#include "hb_waits.h"

using namespace hbtest;

namespace {

// A helper process that owns a window; its standard output is read line by
// line, so the test waits on what it says, never on time.
class helper {
 public:
  explicit helper(const std::string& title, const char* option = nullptr) {
    std::vector<std::string> args{hbtest::test_dir() + "/window_test_helper", title};
    if (option) args.push_back(option);
    EXPECT_TRUE(program_.start(args, this_environment(), running_program::captured::output_only));
    unsigned h = 0, reg = 0, inner = 0;
    std::string line = read_line();
    EXPECT_EQ(std::sscanf(line.c_str(), "ready %u %u %u", &h, &reg, &inner), 3) << program_.output();
    hwnd_ = HbU32ToHwnd(h);
    inner_ = HbU32ToHwnd(inner);
    registered_ = reg;
  }
  std::string read_line() { return program_.read_line(); }
  void kill_now() {
    program_.send_signal(SIGKILL);
    program_.wait();
  }
  int wait_exit() { return program_.wait(); }
  HWND hwnd() const { return hwnd_; }
  HWND inner() const { return inner_; }
  UINT registered() const { return registered_; }
  pid_t pid() const { return program_.pid(); }

 private:
  running_program program_;
  HWND hwnd_ = nullptr;
  HWND inner_ = nullptr;
  UINT registered_ = 0;
};

class CrossProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
  }
  // Sends to the helper wait as long as it takes to answer: a helper that
  // never does ends the run instead of holding it.
  wait_guard guard{kWaitMs, "the end of a test of messages between processes"};
};

TEST_F(CrossProcess, AnotherProcessesWindowIsFoundAndAnswers) {
  helper h("Harbelt Notify Window");
  EXPECT_EQ(FindWindowA(nullptr, "Harbelt Notify Window"), h.hwnd());
  EXPECT_EQ(FindWindowA("HbHelperClass", nullptr), h.hwnd());
  EXPECT_TRUE(IsWindow(h.hwnd()));
  char buf[64];
  EXPECT_EQ(GetWindowTextA(h.hwnd(), buf, sizeof buf), 21);
  EXPECT_STREQ(buf, "Harbelt Notify Window");
  GetClassNameA(h.hwnd(), buf, sizeof buf);
  EXPECT_STREQ(buf, "HbHelperClass");
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(h.hwnd(), &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(h.pid()));
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 1, 40, 2), 42);
  // Its child windows are windows here too, but not top-level ones.
  EXPECT_EQ(FindWindowA(nullptr, "inner"), nullptr);
  EXPECT_TRUE(IsWindow(h.inner()));
  EXPECT_EQ(GetParent(h.inner()), h.hwnd());
  EXPECT_EQ(GetWindowLongPtrA(h.inner(), GWLP_ID), 9);
  EXPECT_EQ(GetWindowTextA(h.inner(), buf, sizeof buf), 5);
  EXPECT_EQ(SendMessageA(h.inner(), WM_USER + 1, 2, 3), 5);
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(h.hwnd(), WM_USER + 1, 1, 2, SMTO_NORMAL, 5000, &r));
  EXPECT_EQ(r, 3u);
  bool seen = false;
  std::pair<HWND, bool*> ctx{h.hwnd(), &seen};
  EnumWindows(
      [](HWND w, LPARAM lp) {
        auto* c = reinterpret_cast<std::pair<HWND, bool*>*>(lp);
        if (w == c->first) *c->second = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ctx));
  EXPECT_TRUE(seen);

  // Its children are enumerated from the root's window table.
  std::vector<HWND> children;
  EXPECT_TRUE(EnumChildWindows(
      h.hwnd(),
      [](HWND w, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children)));
  EXPECT_EQ(children, std::vector<HWND>{h.inner()});
}

// A process of another pid namespace that shares the root and has a live
// process's pid number there leaves that one's windows and endpoint alone:
// messages to its window still arrive, before and after the other ends.
TEST_F(CrossProcess, AProcessOfAnotherPidNamespaceWithTheSamePidLeavesWindowsAndEndpointAlone) {
  helper h("same pid here");
  const std::string endpoint = std::string(HbRuntimePath()) + "/w" + std::to_string(h.pid()) + ".sock";
  struct stat before{};
  ASSERT_EQ(::stat(endpoint.c_str(), &before), 0) << endpoint;
  // Left by an ended process of that pid and another start time.
  const std::string left = std::string(HbRuntimePath()) + "/w" + std::to_string(h.pid()) + "-1.sock";
  std::fclose(std::fopen(left.c_str(), "w"));
  // In a pid namespace of its own the next pid follows the last one given,
  // which its first process may set.
  const std::string script = "echo " + std::to_string(h.pid() - 1) + " > /proc/sys/kernel/ns_last_pid && \"" +
                             test_dir() + "/window_test_helper\" elsewhere once; exit $?";
  running_program other;
  ASSERT_TRUE(other.start({"/usr/bin/unshare", "-pf", "--kill-child", "--mount-proc", "/bin/sh", "-c", script},
                          this_environment(), running_program::captured::output_only));
  const int code = other.wait();
  int pid = 0;
  const size_t at = other.output().find("\npid ");
  if (other.output().rfind("ready ", 0) != 0 || at == std::string::npos)
    GTEST_SKIP() << "no helper ran in a pid namespace of its own (unshare -pf, ns_last_pid): " << other.output();
  ASSERT_EQ(code, 0) << other.output();
  ASSERT_EQ(std::sscanf(other.output().c_str() + at, "\npid %d", &pid), 1);
  if (pid != h.pid()) GTEST_SKIP() << "the helper elsewhere got pid " << pid << ", not " << h.pid();

  struct stat after{};
  EXPECT_EQ(::stat(endpoint.c_str(), &after), 0) << "the live process's endpoint was removed";
  EXPECT_EQ(after.st_ino, before.st_ino) << "the live process's endpoint was replaced";
  EXPECT_TRUE(IsWindow(h.inner()));
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 1, 40, 2), 42);
  EXPECT_EQ(SendMessageA(h.inner(), WM_USER + 1, 2, 3), 5);
  // The other listened by its pid and start time and took that name with it;
  // what an ended process left so goes.
  bool leftover = false;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(HbRuntimePath(), ec))
    leftover |= e.path().filename().string().rfind("w" + std::to_string(h.pid()) + "-", 0) == 0;
  EXPECT_FALSE(leftover);
}

TEST_F(CrossProcess, MessagesThatPointIntoTheSenderAreRefused) {
  helper h("guarded");
  char text[] = "not yours";
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char buf[32];
  GetWindowTextA(h.hwnd(), buf, sizeof buf);
  EXPECT_STREQ(buf, "guarded");
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 1, 2, 2), 4);  // the helper lives on
}

TEST_F(CrossProcess, RegisteredMessagesAgree) {
  helper h("reg");
  EXPECT_EQ(RegisterWindowMessageA("HBSHAREDMESSAGE"), h.registered());
  EXPECT_GE(h.registered(), 0xC000u);
}

TEST_F(CrossProcess, SenderServesCallsBackWhileItWaits) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  helper h("reentrant");
  HWND other = h.hwnd();
  recording().answer(WM_USER + 3, [other](HWND, UINT, WPARAM wp, LPARAM, LRESULT* r) {
    // A send nested inside the call-back, to the process that is waiting on us.
    *r = static_cast<LRESULT>(wp) * 2 + SendMessageA(other, WM_USER + 1, wp, 1);
    return true;
  });
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 116);
  DestroyWindow(mine);
}

TEST_F(CrossProcess, AWindowProcedureLearnsWhichProcessSentItsMessage) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  helper h("sender");
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 7, 0, 0), static_cast<LRESULT>(::getpid()));
  DWORD seen = 99;
  recording().answer(WM_USER + 3, [&seen](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    seen = HbInSendMessageProcessId();
    *r = 0;
    return true;
  });
  SendMessageA(h.hwnd(), WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0);  // the helper sends back
  EXPECT_EQ(seen, static_cast<DWORD>(h.pid()));
  // Another thread of this process: this process.
  seen = 99;
  std::atomic<bool> sent{false};
  std::thread other([&] {
    SendMessageA(mine, WM_USER + 3, 0, 0);
    sent = true;
  });
  EXPECT_TRUE(pump_until([&] { return sent.load(); }, kWaitMs, "the other thread's send", 10));
  other.join();
  EXPECT_EQ(seen, static_cast<DWORD>(::getpid()));
  // A call on the window's own thread is no sent message, nor is no message.
  SendMessageA(mine, WM_USER + 3, 0, 0);
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(HbInSendMessageProcessId(), 0u);
  DestroyWindow(mine);
}

TEST_F(CrossProcess, AWaitingThreadReadsTheCallBacksSentToItItself) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  helper h("direct");
  int called = 0;
  recording().answer(WM_USER + 3, [&called](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    ++called;
    *r = 7;
    return true;
  });
  const DWORD before = HbIpcFramesReadByIoThread();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 107);
  EXPECT_EQ(called, 5);
  // The I/O thread read the helper's first call-back, which handed the
  // helper's connection to this thread; this thread read the rest itself.
  EXPECT_EQ(HbIpcFramesReadByIoThread() - before, 1u);
  DestroyWindow(mine);
}

TEST_F(CrossProcess, SendersOnSeveralThreadsEachGetTheirOwnAnswers) {
  helper h("many senders");
  constexpr int kThreads = 4, kSends = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < kSends; ++i) {
        const WPARAM w = static_cast<WPARAM>(t * 100000 + i);
        if (SendMessageA(h.hwnd(), WM_USER + 1, w, t) != static_cast<LRESULT>(w + t)) wrong++;
      }
      // Each thread is its own sender, of this process.
      if (SendMessageA(h.hwnd(), WM_USER + 7, 0, 0) != static_cast<LRESULT>(::getpid())) wrong++;
    });
  for (auto& s : senders) s.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(CrossProcess, ABlockedSendLeavesTheCallBackItMeetsForLater) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  helper h("blocked");
  int called = 0;
  recording().answer(WM_USER + 3, [&called](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    ++called;
    *r = 7;
    return true;
  });
  // The helper calls back while it handles the message; with SMTO_BLOCK
  // this thread does not answer, so the send runs into its time-out.
  DWORD_PTR r = 1;
  EXPECT_FALSE(SendMessageTimeoutA(h.hwnd(), WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0, SMTO_BLOCK, 300, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(called, 0);
  // The call-back waits in this thread's queue; the next send that serves
  // answers it first, and the helper, still waiting for it, answers that one.
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 1, 1, 1), 2);
  EXPECT_EQ(called, 1);
  DestroyWindow(mine);
}

TEST_F(CrossProcess, ASenderWaitingForAThreadThatEndsUnansweredIsReleased) {
  helper h("released");
  HWND theirs = nullptr;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread receiver([&] {
    theirs = make_window(WS_POPUP, nullptr, 0, "ends");
    SetEvent(ready);
    // Returns once the helper's call-back waits in the queue; the thread
    // then ends without answering it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_SENDMESSAGE);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  // The helper's call-back fails (0), and it adds 100.
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 2, reinterpret_cast<WPARAM>(theirs), 0), 100);
  receiver.join();
  CloseHandle(ready);
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 1, 2, 2), 4);
}

TEST_F(CrossProcess, HungReceiverTimesOut) {
  helper h("hung");
  // Sent messages are handled in order: the helper hangs in the first one.
  SendNotifyMessageA(h.hwnd(), WM_USER + 4, 0, 0);
  EXPECT_EQ(h.read_line(), "hanging\n");
  DWORD_PTR r = 7;
  EXPECT_FALSE(SendMessageTimeoutA(h.hwnd(), WM_USER + 1, 1, 1, SMTO_NORMAL, 200, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(r, 0u);
  // A receiver that dies while a sender waits without a time-out releases it.
  std::thread killer([&] { h.kill_now(); });
  EXPECT_EQ(SendMessageA(h.hwnd(), WM_USER + 1, 1, 1), 0);
  killer.join();
  EXPECT_FALSE(IsWindow(h.hwnd()));
}

TEST_F(CrossProcess, AbortIfHungReturnsAtOnce) {
  helper h("hung fast", "hung0");
  SendNotifyMessageA(h.hwnd(), WM_USER + 4, 0, 0);
  EXPECT_EQ(h.read_line(), "hanging\n");
  // The helper counts as hung once it sits in the handler; its endpoint
  // still answers, so this does not wait for the (infinite) time-out.
  DWORD_PTR r = 0;
  EXPECT_FALSE(SendMessageTimeoutA(h.hwnd(), WM_USER + 1, 1, 1, SMTO_ABORTIFHUNG, 10000, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
}

TEST_F(CrossProcess, DeadProcessLeavesNoWindow) {
  helper h("doomed");
  HWND w = h.hwnd();
  ASSERT_TRUE(IsWindow(w));
  std::string endpoint = std::string(HbRuntimePath()) + "/w" + std::to_string(h.pid()) + ".sock";
  EXPECT_EQ(::access(endpoint.c_str(), F_OK), 0);
  h.kill_now();
  { helper next("next"); }  // a process that starts tidies up after the dead one
  EXPECT_NE(::access(endpoint.c_str(), F_OK), 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(FindWindowA(nullptr, "doomed"), nullptr);
  DWORD_PTR r = 0;
  EXPECT_FALSE(SendMessageTimeoutA(w, WM_USER + 1, 1, 1, SMTO_NORMAL, 200, &r));
}

TEST_F(CrossProcess, ASendToAPeerThatDiedIsRefusedAtOnce) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  helper h("short-lived");
  const HWND w = h.hwnd();
  recording().answer(WM_USER + 3, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    *r = 7;
    return true;
  });
  // The sending thread keeps its connection to the peer, and this process
  // its identity, from the first send. The peer's call-back links it to
  // this thread too, whose messages the process's reader then reads while
  // the thread waits for something else.
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 1, 2), 3);
  EXPECT_EQ(SendMessageA(w, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 107);
  h.kill_now();
  // Such a wait: the reader may take the news of the link's end meanwhile,
  // and the sends below must not depend on hearing it.
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 200, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(never);
  // Nobody tidied up after it: the window is still in the table, yet the
  // send fails as for a window that is gone, not after its time-out.
  DWORD_PTR r = 7;
  EXPECT_FALSE(SendMessageTimeoutA(w, WM_USER + 1, 1, 2, SMTO_NORMAL, 60000, &r));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));  // not the time-out: no endless send below
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 1, 2), 0);
  EXPECT_FALSE(IsWindow(w));
  DestroyWindow(mine);
}

TEST_F(CrossProcess, PostedMessagesArriveInOrder) {
  helper h("poster");
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(PostMessageA(h.hwnd(), WM_USER + 5, i, 0));
  EXPECT_EQ(h.read_line(), "posted 1\n");
  EXPECT_EQ(h.read_line(), "posted 2\n");
  EXPECT_EQ(h.read_line(), "posted 3\n");
  DWORD tid = GetWindowThreadProcessId(h.hwnd(), nullptr);
  EXPECT_TRUE(PostThreadMessageA(tid, WM_USER + 5, 4, 0));
  EXPECT_EQ(h.read_line(), "thread 4\n");
  PostMessageA(h.hwnd(), WM_USER + 6, 0, 0);
  EXPECT_EQ(h.wait_exit(), 0);
  EXPECT_FALSE(IsWindow(h.hwnd()));
}

}  // namespace
