// Timers on the virtual clock and the paint cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <hb_testing.h>
#include "hb_recording.h"
#include "hb_waits.h"

using namespace hbtest;

namespace {

// Puts time under the test's control, so that timers become due through HbClockAdvance and not by
// sleeping. TearDown runs even after a failed ASSERT, so the real clock is back for whatever test
// comes next.
class TimersPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    register_recording_classes();
    recording().reset();
    HbClockSetVirtual(TRUE);
  }
  void TearDown() override { HbClockSetVirtual(FALSE); }

  // Counts what the recorder has logged for the window since its last reset or clear; a message
  // still waiting in the queue does not show up until it is dispatched.
  static int count(HWND w, UINT msg) {
    auto m = recording().messages(w);
    return static_cast<int>(std::count(m.begin(), m.end(), msg));
  }
};

TEST_F(TimersPaint, TimersFireOnlyWhenTheClockMoves) {
  HWND w = make_window(WS_POPUP);
  ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_TIMER), 0);
  // One short of the period of 100, so the timer must stay silent; the next step of 1 reaches it
  // exactly.
  HbClockAdvance(99);
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_TIMER), 0);
  HbClockAdvance(1);
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_TIMER), 1);
  // Late by several periods: still one WM_TIMER, as the platform coalesces them.
  HbClockAdvance(350);
  HbPumpMessages();
  // The clock went from 100 to 450, past the due times 200, 300 and 400, yet the count rises only
  // from 1 to 2.
  EXPECT_EQ(count(w, WM_TIMER), 2);
  EXPECT_TRUE(KillTimer(w, 5));
  HbClockAdvance(1000);
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_TIMER), 2);
  EXPECT_FALSE(KillTimer(w, 5));
  DestroyWindow(w);
}

std::atomic<int> g_proc_calls{0};
void CALLBACK timer_proc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) g_proc_calls++;
}

TEST_F(TimersPaint, ThreadTimerCallsItsProcedure) {
  g_proc_calls = 0;
  // Without a window the requested id is ignored and the system picks one, so the returned value
  // is what KillTimer needs.
  UINT_PTR id = SetTimer(nullptr, 0, 50, timer_proc);
  ASSERT_NE(id, 0u);
  HbClockAdvance(50);
  // The thread has no window here, so the single message pumped is the timer's, and dispatching it
  // calls timer_proc.
  EXPECT_EQ(HbPumpMessages(), 1);
  EXPECT_EQ(g_proc_calls, 1);
  // A forged WM_TIMER naming a procedure that no timer has is not called.
  MSG forged{nullptr, WM_TIMER, 999, reinterpret_cast<LPARAM>(timer_proc), 0, {0, 0}};
  DispatchMessageA(&forged);
  EXPECT_EQ(g_proc_calls, 1);
  KillTimer(nullptr, id);
}

TEST_F(TimersPaint, AdvancingTheClockWakesAWaitingLoop) {
  hbtest::wait_guard guard(hbtest::kWaitMs, "GetMessageA woken by the clock");
  std::promise<UINT> got;
  std::promise<void> armed;
  std::thread t([&] {
    HWND w = make_window(WS_POPUP);
    SetTimer(w, 1, 1000, nullptr);
    // Signals only after SetTimer. If the clock moved first, the timer would fall due 1000 after
    // the new time and GetMessageA would go on sleeping.
    armed.set_value();
    MSG m;
    // The window is hidden and creation messages are sent rather than queued, so the first message
    // to come out is the timer's.
    GetMessageA(&m, nullptr, 0, 0);
    got.set_value(m.message);
    DestroyWindow(w);
  });
  ASSERT_TRUE(hbtest::ready_within(armed.get_future(), hbtest::kWaitMs, "the timer set"));
  HbClockAdvance(1000);
  auto message = got.get_future();
  ASSERT_TRUE(hbtest::ready_within(message, hbtest::kWaitMs, "the timer's message"));
  EXPECT_EQ(message.get(), static_cast<UINT>(WM_TIMER));
  t.join();
}

TEST_F(TimersPaint, PaintComesOnlyWhenInvalidAndTheQueueIsOtherwiseEmpty) {
  HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HbPumpMessages();
  recording().clear();
  InvalidateRect(w, nullptr, TRUE);
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  // WM_USER comes out first although the window was invalidated before it was posted, because
  // WM_PAINT is produced only once no posted message is left.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  // Taking WM_PAINT out does not clear the update region; without this dispatch the next
  // PeekMessageA would report it again.
  DispatchMessageA(&m);  // DefWindowProcA validates
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  RECT r;
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  DestroyWindow(w);
}

TEST_F(TimersPaint, UpdateRegionGrowsShrinksAndIsSentByUpdateWindow) {
  HWND w = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "p", 0, 0, 100, 100);
  HbPumpMessages();
  RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  RECT u;
  // The result is the bounding box of both rectangles: the smaller left and top (10, 10) and the
  // larger right and bottom (70, 80).
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 10);
  EXPECT_EQ(u.right, 70);
  EXPECT_EQ(u.bottom, 80);
  RECT outside{200, 200, 300, 300};
  // u covers both a and b, so validating it leaves no update region at all.
  ValidateRect(w, &u);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  InvalidateRect(w, &outside, FALSE);  // clipped away: nothing to paint
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  InvalidateRgn(w, nullptr, TRUE);
  recording().clear();
  UpdateWindow(w);  // sent at once, not queued
  EXPECT_EQ(count(w, WM_PAINT), 1);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  DestroyWindow(w);
}

TEST_F(TimersPaint, UpdateWindowPaintsTheInvalidChildrenToo) {
  HWND parent = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "parent", 0, 0, 100, 100);
  HWND child = make_window(WS_CHILD | WS_VISIBLE, parent, 0, "child", 10, 10, 40, 40);
  HWND grandchild = make_window(WS_CHILD | WS_VISIBLE, child, 0, "grandchild", 5, 5, 10, 10);
  HWND hidden = make_window(WS_CHILD, parent, 0, "hidden", 60, 10, 20, 20);
  // Uses up the paints caused by showing the windows, so that the counts below come from the
  // invalidation alone.
  HbPumpMessages();
  for (HWND w : {parent, child, grandchild, hidden}) InvalidateRect(w, nullptr, TRUE);
  recording().clear();
  UpdateWindow(parent);  // no message pumped: a window busy after showing itself
  EXPECT_EQ(count(parent, WM_PAINT), 1);
  EXPECT_EQ(count(child, WM_PAINT), 1);
  EXPECT_EQ(count(grandchild, WM_PAINT), 1);
  // This window was invalidated like the others but lacks WS_VISIBLE.
  EXPECT_EQ(count(hidden, WM_PAINT), 0);
  DestroyWindow(parent);
}

TEST_F(TimersPaint, EraseHappensOnceForAnInvalidationThatAsksForIt) {
  HWND w = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, "e", 0, 0, 50, 50);
  HbPumpMessages();
  InvalidateRect(w, nullptr, FALSE);
  recording().clear();
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_ERASEBKGND), 0);
  InvalidateRect(w, nullptr, TRUE);
  RECT u;
  // Erasing does not validate: the region stays invalid and the pump below still paints, but
  // without a second WM_ERASEBKGND.
  EXPECT_TRUE(GetUpdateRect(w, &u, TRUE));  // erases now, once
  EXPECT_EQ(count(w, WM_ERASEBKGND), 1);
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_ERASEBKGND), 1);
  // One paint for each of the two invalidations.
  EXPECT_EQ(count(w, WM_PAINT), 2);
  DestroyWindow(w);
}

TEST_F(TimersPaint, HiddenWindowsGetNoPaint) {
  HWND w = make_window(WS_POPUP, nullptr, 0, "h", 0, 0, 50, 50);
  InvalidateRect(w, nullptr, TRUE);
  HbPumpMessages();
  // The invalidation is made while the window is hidden and must not produce a paint until
  // ShowWindow.
  EXPECT_EQ(count(w, WM_PAINT), 0);
  ShowWindow(w, SW_SHOW);
  HbPumpMessages();
  EXPECT_EQ(count(w, WM_PAINT), 1);
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(TimersPaint, AFilteredOutTimerDoesNotEndAWait) {
  // GetMessage for one window must sleep, not spin, while another window's
  // timer is due; a message for the filtered window then ends the wait.
  HWND a = make_window(WS_POPUP), b = make_window(WS_POPUP);
  SetTimer(b, 1, 10, nullptr);
  HbClockAdvance(10);
  hbtest::wait_guard guard(hbtest::kWaitMs, "GetMessageA for one window beside another's timer");
  // The post may land before or during the wait; either way GetMessageA must return WM_USER and
  // not the timer.
  std::thread t([a] { PostMessageA(a, WM_USER, 0, 0); });
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, a, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  t.join();
  // The filtered wait must leave the other window's timer pending, so it can still be fetched
  // here.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace
