#include <gtest/gtest.h>

#include <thread>

#include <hb_testing.h>
#include "hb_recording.h"

using namespace hbtest;

namespace {

TEST(MsgWait, AHandleOrAMessageEndsTheWait) {
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(ev);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(ev);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  ResetEvent(ev);
  DWORD me = GetCurrentThreadId();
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
