// The idle thread: its lifecycle, its handler calls and the shared lock.
#include <gtest/gtest.h>

#include <atomic>

#include <hb_testing.h>
#include <windows.h>

#include "hb_waits.h"
#include "idle_thread.h"

namespace {

// Counts its calls and signals each one.
class counting_handler : public idle_handler {
 public:
  explicit counting_handler(idle_thread& thread)
      : called_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    join_idle(thread);
  }
  ~counting_handler() override {
    leave_idle();
    CloseHandle(called_);
  }
  void on_idle() override {
    calls_.fetch_add(1);
    SetEvent(called_);
  }
  bool wait_call() { return WaitForSingleObject(called_, 10000) == WAIT_OBJECT_0; }
  int calls() const { return calls_.load(); }
  void leave() { leave_idle(); }

 private:
  HANDLE called_;
  std::atomic<int> calls_{0};
};

// The next tick, once the thread sleeps (a clock moved before its wait
// began would not wake it).
void advance_tick(const idle_thread& thread) {
  EXPECT_TRUE(hbtest::spin_until([&] { return HbWaitsAsleepOn(thread.sleep_handle()) != 0; }, hbtest::kWaitMs,
                                 "the idle thread asleep"));
  HbClockAdvance(50);
}

struct lock_waiter {
  idle_thread* thread;
  std::atomic<int> result{-1};
  static DWORD WINAPI run(LPVOID p) {
    auto* self = static_cast<lock_waiter*>(p);
    self->result.store(self->thread->idle_lock() ? 1 : 0);
    return 0;
  }
};

}  // namespace

TEST(IdleThread, FirstHandlerStartsTheThreadAtIdlePriorityAndTheLastStopsIt) {
  HbClockSetVirtual(TRUE);
  idle_thread thread(50, "idle_lifecycle");
  EXPECT_FALSE(thread.running());
  {
    counting_handler first(thread);
    ASSERT_TRUE(thread.running());
    EXPECT_EQ(GetThreadPriority(thread.thread_handle()), THREAD_PRIORITY_IDLE);
    ASSERT_NE(thread.event_handle(), nullptr);
    ASSERT_TRUE(first.wait_call());
    {
      counting_handler second(thread);
      EXPECT_EQ(thread.count(), 2u);
      // The next tick comes only when the interval has passed.
      advance_tick(thread);
      ASSERT_TRUE(second.wait_call());
    }
    EXPECT_EQ(thread.count(), 1u);
    EXPECT_TRUE(thread.running());
    // The thread sleeps or is about to: the stop request ends it all the same.
  }
  EXPECT_EQ(thread.count(), 0u);
  EXPECT_FALSE(thread.running());
  EXPECT_EQ(thread.event_handle(), nullptr);

  // A stopped thread starts again with the next registration.
  counting_handler again(thread);
  EXPECT_TRUE(thread.running());
  ASSERT_TRUE(again.wait_call());
}

TEST(IdleThread, RemovedHandlerIsNeverCalledAgain) {
  HbClockSetVirtual(TRUE);
  idle_thread thread(50, "idle_removal");
  counting_handler stays(thread);
  counting_handler leaves(thread);
  ASSERT_TRUE(leaves.wait_call());
  ASSERT_TRUE(stays.wait_call());
  leaves.leave();
  const int before = leaves.calls();
  for (int tick = 0; tick < 3; ++tick) {
    advance_tick(thread);
    ASSERT_TRUE(stays.wait_call());
  }
  EXPECT_EQ(leaves.calls(), before);
}

TEST(IdleThread, LockIsTakenByOneWaiterAndATimedOutWaitDoesNotRelease) {
  HbClockSetVirtual(TRUE);
  idle_thread thread(50, "idle_lock");
  EXPECT_FALSE(thread.idle_lock()) << "no event before the thread starts";
  ASSERT_TRUE(thread.start());
  // Without handlers the thread never touches the lock.
  ASSERT_TRUE(thread.idle_lock());
  // A second waiter (another bar) does not pass while the lock is held, and
  // its timed-out wait does not give the lock away.
  lock_waiter waiter{&thread};
  HANDLE other = CreateThread(nullptr, 0, lock_waiter::run, &waiter, 0, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(hbtest::spin_until([&] { return HbWaitsAsleepOn(thread.event_handle()) != 0; }, hbtest::kWaitMs,
                                 "the second waiter asleep on the lock"));
  HbClockAdvance(1000);
  ASSERT_TRUE(hbtest::wait_signalled(other, hbtest::kWaitMs, "the second waiter's end"));
  CloseHandle(other);
  EXPECT_EQ(waiter.result.load(), 0);
  thread.idle_unlock();
  EXPECT_TRUE(thread.idle_lock());
  thread.idle_unlock();
  thread.stop();
}
