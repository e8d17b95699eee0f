// MsgWaitForMultipleObjects: a handle, a message or a timer on the virtual clock ends the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <hb_testing.h>
#include "hb_recording.h"
#include "hb_waits.h"

using namespace hbtest;

namespace {

TEST(MsgWait, AHandleOrAMessageEndsTheWait) {
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(ev);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(ev);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);  // set already
  ResetEvent(ev);
  DWORD me = GetCurrentThreadId();
  wait_guard guard(kWaitMs, "an INFINITE wait that a posted message ends");
  std::thread t([me] { PostThreadMessageA(me, WM_APP, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  t.join();
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
  CloseHandle(ev);
}

TEST(MsgWait, ATimerDueWithTheVirtualClockWakesIt) {
  HbClockSetVirtual(TRUE);
  register_recording_classes();
  HWND w = make_window(WS_POPUP);
  SetTimer(w, 1, 500, nullptr);
  wait_guard guard(kWaitMs, "an INFINITE wait that a timer due ends");
  std::thread t([] {
    // Advancing before or after the wait starts ends it either way.
    HbClockAdvance(500);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0);
  t.join();
  DestroyWindow(w);
  HbClockSetVirtual(FALSE);
}

}  // namespace

namespace {

TEST(MsgWait, SleepsThroughOtherThreadsMessagesAndOtherObjects) {
  HANDLE own = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE other = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(own && other);
  const DWORD me = GetCurrentThreadId();
  for (BOOL fallback : {FALSE, TRUE}) {
    SCOPED_TRACE(fallback ? "own word" : "object words");
    HbSetWaitFallback(fallback);
    std::atomic<DWORD> waiter_tid{0};
    DWORD result = WAIT_FAILED, wakeups = 0;
    wait_guard guard(kWaitMs, "an INFINITE wait that only its own message ends");
    std::thread waiter([&] {
      MSG m;
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // its queue
      waiter_tid = GetCurrentThreadId();
      const DWORD before = HbWaitWakeups();
      result = MsgWaitForMultipleObjects(1, &own, FALSE, INFINITE, QS_ALLINPUT);
      wakeups = HbWaitWakeups() - before;
    });
    EXPECT_TRUE(spin_until([&] { return HbWaitsAsleepOn(own) != 0; }, kWaitMs, "the waiter asleep"));
    // Messages for this thread and changes of another object.
    for (int i = 0; i < 100; ++i) {
      PostThreadMessageA(me, WM_APP, i, 0);
      SetEvent(other);
    }
    PostThreadMessageA(waiter_tid, WM_APP, 0, 0);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
    // One wake-up for its message (none when the message came first); each
    // wake by something else would add one.
    EXPECT_LE(wakeups, 1u);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HbSetWaitFallback(FALSE);
  CloseHandle(own);
  CloseHandle(other);
}

}  // namespace
