// Posted and sent messages: order, filters, quitting and other threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include <hb_testing.h>
#include "hb_recording.h"
#include "hb_waits.h"

using namespace hbtest;

namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
  }
  // Sends between threads wait as long as their receiver takes, and some
  // waits here are INFINITE on purpose: a receiver that never answers ends
  // the run instead of holding it.
  wait_guard guard{kWaitMs, "the end of a test of messages between threads"};
};

// A thread that owns a window and runs its message loop until told to quit.
struct window_thread {
  std::thread t;
  HWND hwnd = nullptr;
  DWORD tid = 0;
  explicit window_thread(std::function<void(HWND)> setup = nullptr) {
    std::promise<void> ready;
    auto f = ready.get_future();
    t = std::thread([&, setup] {
      hwnd = make_window(WS_POPUP, nullptr, 0, "worker");
      tid = GetWindowThreadProcessId(hwnd, nullptr);
      if (setup) setup(hwnd);
      ready.set_value();
      EXPECT_TRUE(pump_until_quit(kWaitMs, "the end of the worker's test"));
      DestroyWindow(hwnd);
    });
    EXPECT_TRUE(ready_within(f, kWaitMs, "the worker's window"));
  }
  ~window_thread() {
    PostThreadMessageA(tid, WM_QUIT, 0, 0);
    t.join();
  }
};

TEST_F(Messages, PostedMessagesComeInOrderAndFiltersApply) {
  HWND w = make_window();
  PostMessageA(w, WM_USER + 1, 1, 0);
  PostMessageA(w, WM_USER + 2, 2, 0);
  PostMessageA(nullptr, WM_USER + 3, 3, 0);  // a thread message
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  DestroyWindow(w);
}

TEST_F(Messages, QuitComesAfterPostedMessagesAndEndsTheLoop) {
  HWND w = make_window(WS_POPUP);
  PostQuitMessage(7);
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  DestroyWindow(w);
}

TEST_F(Messages, MessagesWithPointersCannotBePosted) {
  HWND w = make_window(WS_POPUP);
  EXPECT_FALSE(PostMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
  EXPECT_EQ(GetLastError(), 1159u);  // ERROR_MESSAGE_SYNC_ONLY
  EXPECT_TRUE(PostMessageA(w, WM_USER, 0, 0));
  DestroyWindow(w);
}

TEST_F(Messages, PostToADestroyedWindowFails) {
  HWND w = make_window(WS_POPUP);
  DestroyWindow(w);
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
}

TEST_F(Messages, SendToAnotherThreadWaitsForTheResult) {
  recording().answer(WM_USER + 1, [](HWND, UINT, WPARAM wp, LPARAM lp, LRESULT* r) {
    *r = static_cast<LRESULT>(wp) * 10 + lp + (InSendMessage() ? 1000 : 0);
    return true;
  });
  window_thread worker;
  EXPECT_EQ(SendMessageA(worker.hwnd, WM_USER + 1, 4, 2), 1042);
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(worker.hwnd, WM_USER + 1, 1, 1, SMTO_NORMAL, 5000, &r));
  EXPECT_EQ(r, 1011u);
  EXPECT_NE(worker.tid, GetCurrentThreadId());
}

TEST_F(Messages, SenderHandlesMessagesSentToItsThreadWhileItWaits) {
  HWND mine = make_window(WS_POPUP, nullptr, 0, "mine");
  recording().answer(WM_USER + 2, [](HWND, UINT, WPARAM wp, LPARAM, LRESULT* r) {
    // On the worker: call back into the sender's window before answering.
    *r = SendMessageA(reinterpret_cast<HWND>(wp), WM_USER + 3, 0, 0) + 1;
    return true;
  });
  recording().answer(WM_USER + 3, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) { return *r = 41, true; });
  window_thread worker;
  EXPECT_EQ(SendMessageA(worker.hwnd, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 42);
  // With SMTO_BLOCK the sender does not serve the call-back: both time out.
  DWORD_PTR r = 0;
  EXPECT_FALSE(SendMessageTimeoutA(worker.hwnd, WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0, SMTO_BLOCK, 200, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  HbPumpMessages();  // the worker's late call-back is served now
  DestroyWindow(mine);
}

TEST_F(Messages, TimeOutAgainstAHungThreadAndAbortIfHung) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  recording().answer(WM_USER + 4, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    std::unique_lock<std::mutex> lk(m);
    EXPECT_TRUE(cv.wait_for(lk, std::chrono::milliseconds(kWaitMs), [&] { return release; }));
    return *r = 1, true;
  });
  recording().answer(WM_USER + 5, [](HWND, UINT, WPARAM, LPARAM, LRESULT* r) { return *r = 5, true; });
  window_thread worker;
  // Sent messages are handled in order: the worker hangs in the first one.
  SendNotifyMessageA(worker.hwnd, WM_USER + 4, 0, 0);
  DWORD_PTR r = 99;
  EXPECT_FALSE(SendMessageTimeoutA(worker.hwnd, WM_USER + 5, 0, 0, SMTO_NORMAL, 150, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(r, 0u);
  HbSetHungTimeout(0);  // the worker has not looked at its queue since: hung
  EXPECT_FALSE(SendMessageTimeoutA(worker.hwnd, WM_USER + 5, 0, 0, SMTO_ABORTIFHUNG, INFINITE, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  HbSetHungTimeout(5000);
  {
    std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
  EXPECT_TRUE(SendMessageTimeoutA(worker.hwnd, WM_USER + 5, 0, 0, SMTO_ABORTIFHUNG, 5000, &r));
  EXPECT_EQ(r, 5u);
}

// On the virtual clock a thread that sits in a handler turns hung when the
// clock has moved on by the hung time since it last looked at its queue:
// before, a send waits for it (and is handled late); from then on, a send
// with SMTO_ABORTIFHUNG is refused at once and never handled.
TEST_F(Messages, AThreadTurnsHungOnTheVirtualClock) {
  HbClockSetVirtual(TRUE);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::promise<void> inside;
  recording().answer(WM_USER + 4, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    inside.set_value();
    std::unique_lock<std::mutex> lk(m);
    EXPECT_TRUE(cv.wait_for(lk, std::chrono::milliseconds(kWaitMs), [&] { return release; }));
    return *r = 1, true;
  });
  std::atomic<int> handled{0};
  recording().answer(WM_USER + 5, [&](HWND, UINT, WPARAM wp, LPARAM, LRESULT* r) {
    handled = handled * 10 + static_cast<int>(wp);
    return *r = 5, true;
  });
  window_thread worker;
  SendNotifyMessageA(worker.hwnd, WM_USER + 4, 0, 0);
  ASSERT_TRUE(ready_within(inside.get_future(), kWaitMs, "the worker inside its handler"));
  DWORD_PTR r = 0;
  HbClockAdvance(4999);
  EXPECT_FALSE(SendMessageTimeoutA(worker.hwnd, WM_USER + 5, 1, 0, SMTO_ABORTIFHUNG, 20, &r));  // waited, timed out
  HbClockAdvance(1);
  EXPECT_FALSE(SendMessageTimeoutA(worker.hwnd, WM_USER + 5, 2, 0, SMTO_ABORTIFHUNG, INFINITE, &r));  // refused
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  {
    std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
  // Once it looked at its queue again (it takes a posted message) it is
  // served; what timed out came first.
  std::promise<void> looked;
  recording().answer(WM_USER + 6, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    looked.set_value();
    return *r = 0, true;
  });
  PostMessageA(worker.hwnd, WM_USER + 6, 0, 0);
  ASSERT_TRUE(ready_within(looked.get_future(), kWaitMs, "the worker looking at its queue"));
  EXPECT_TRUE(SendMessageTimeoutA(worker.hwnd, WM_USER + 5, 3, 0, SMTO_ABORTIFHUNG, INFINITE, &r)) << GetLastError();
  EXPECT_EQ(handled, 13);
  HbClockSetVirtual(FALSE);
}

TEST_F(Messages, ReplyMessageReleasesTheSenderEarly) {
  std::promise<void> replied_seen;
  std::atomic<bool> go_on{false};
  recording().answer(WM_USER + 6, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) {
    EXPECT_TRUE(InSendMessage());
    ReplyMessage(77);
    EXPECT_TRUE(InSendMessageEx(nullptr) & ISMEX_REPLIED);
    EXPECT_TRUE(spin_until([&] { return go_on.load(); }, kWaitMs, "the sender released early"));
    return *r = 1, true;
  });
  window_thread worker;
  EXPECT_EQ(SendMessageA(worker.hwnd, WM_USER + 6, 0, 0), 77);
  go_on = true;
}

TEST_F(Messages, SendNotifyDoesNotWait) {
  std::promise<WPARAM> got;
  recording().answer(WM_USER + 7, [&](HWND, UINT, WPARAM wp, LPARAM, LRESULT* r) {
    got.set_value(wp);
    return *r = 0, true;
  });
  window_thread worker;
  EXPECT_TRUE(SendNotifyMessageA(worker.hwnd, WM_USER + 7, 9, 0));
  auto result = got.get_future();
  ASSERT_TRUE(ready_within(result, kWaitMs, "the notification handled"));
  EXPECT_EQ(result.get(), 9u);
}

TEST_F(Messages, PostThreadMessageReachesAThreadQueue) {
  std::promise<DWORD> tid_p;
  std::promise<UINT> got;
  std::thread t([&] {
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    tid_p.set_value(GetCurrentThreadId());
    GetMessageA(&m, nullptr, 0, 0);
    got.set_value(m.message);
  });
  auto tid = tid_p.get_future();
  ASSERT_TRUE(ready_within(tid, kWaitMs, "the thread's queue"));
  EXPECT_TRUE(PostThreadMessageA(tid.get(), WM_APP + 1, 0, 0));
  auto message = got.get_future();
  ASSERT_TRUE(ready_within(message, kWaitMs, "the thread's message"));
  EXPECT_EQ(message.get(), static_cast<UINT>(WM_APP + 1));
  t.join();
}

TEST_F(Messages, RegisteredMessagesAreSharedByName) {
  UINT a = RegisterWindowMessageA("HbTestMessage");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("hbtestmessage"), a);
  EXPECT_NE(RegisterWindowMessageA("HbOtherMessage"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(Messages, DefWindowProcHandlesTextAndClose) {
  HWND w = make_window(WS_POPUP, nullptr, 0, "abc");
  char buf[8];
  EXPECT_EQ(SendMessageA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 3);
  EXPECT_EQ(SendMessageA(w, WM_NOTIFYFORMAT, 0, NF_QUERY), NFR_ANSI);
  SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace

namespace {

TEST_F(Messages, MessagesLeftForADestroyedWindowAreDropped) {
  HWND w = make_window(WS_POPUP);
  PostMessageA(w, WM_USER, 0, 0);
  DestroyWindow(w);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace

namespace {

TEST_F(Messages, BroadcastReachesEveryTopLevelWindow) {
  HWND a = make_window(WS_POPUP), b = make_window(WS_POPUP);
  HWND child = make_window(WS_CHILD, a, 1);
  EXPECT_TRUE(PostMessageA(HWND_BROADCAST, WM_APP + 9, 0, 0));
  HbPumpMessages();
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_APP + 10, 0, 0, SMTO_NORMAL, 1000, &r));
  for (HWND h : {a, b}) {
    auto m = recording().messages(h);
    EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WM_APP + 9)), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WM_APP + 10)), 1);
  }
  auto c = recording().messages(child);
  EXPECT_EQ(std::count(c.begin(), c.end(), static_cast<UINT>(WM_APP + 9)), 0);
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace

namespace {

// A worker feeding a window of another thread, one send after the other:
// each is handled as a sent message and answered with its own result, in
// the order sent, whichever way it is sent; messages posted meanwhile are
// all handled too.
TEST_F(Messages, SendsInQuickSuccessionAreEachAnsweredInOrder) {
  constexpr int kSends = 2000, kPostEvery = 100;
  std::vector<WPARAM> handled;  // touched by the window's thread while the sender waits
  int posted = 0;
  recording().answer(WM_USER + 20, [&](HWND, UINT, WPARAM wp, LPARAM, LRESULT* r) {
    handled.push_back(wp);
    *r = InSendMessage() ? static_cast<LRESULT>(wp) * 2 : -1;
    return true;
  });
  recording().answer(WM_USER + 21, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* r) { return ++posted, *r = 0, true; });
  struct way {
    const char* name;
    bool timeout;
    UINT flags;
  };
  for (const way& w : {way{"SendMessageA", false, 0}, way{"SMTO_NORMAL", true, SMTO_NORMAL},
                       way{"SMTO_BLOCK", true, SMTO_BLOCK}}) {
    SCOPED_TRACE(w.name);
    handled.clear();
    posted = 0;
    int wrong = 0;
    {
      window_thread receiver;
      std::thread sender([&] {
        for (int i = 0; i < kSends; ++i) {
          if (i % kPostEvery == 0) PostMessageA(receiver.hwnd, WM_USER + 21, 0, 0);
          DWORD_PTR answer = 0;
          if (w.timeout) {
            if (!SendMessageTimeoutA(receiver.hwnd, WM_USER + 20, i, 0, w.flags, 10000, &answer)) ++wrong;
          } else {
            answer = static_cast<DWORD_PTR>(SendMessageA(receiver.hwnd, WM_USER + 20, i, 0));
          }
          if (answer != static_cast<DWORD_PTR>(i) * 2) ++wrong;
        }
      });
      sender.join();
    }  // the receiver's quit comes after what was posted to it
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(handled.size(), static_cast<size_t>(kSends));
    for (int i = 0; i < kSends; ++i) ASSERT_EQ(handled[i], static_cast<WPARAM>(i));
    EXPECT_EQ(posted, kSends / kPostEvery);
  }
}

// A thread that ends with a sent message still in its queue lets the sender
// go: the window went with the thread.
TEST_F(Messages, ASenderWaitingOnAThreadThatEndsIsToldTheWindowIsGone) {
  std::promise<HWND> made;
  std::thread ending([&] {
    made.set_value(make_window(WS_POPUP));
    // Sees the message arrive and ends without handling it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
  });
  auto window = made.get_future();
  ASSERT_TRUE(ready_within(window, kWaitMs, "the ending thread's window"));
  HWND w = window.get();
  SetLastError(0);
  EXPECT_EQ(SendMessageA(w, WM_USER + 22, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  ending.join();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(recording().count(WM_USER + 22), 0u);
}

}  // namespace
