// The kit's waits end at their deadline whether or not anything comes, in
// real time even while the layer's clock is virtual, and end at once on
// what they wait for.
#include <gtest/gtest.h>

#include <hb_testing.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "hb_recording.h"
#include "hb_test.h"
#include "hb_waits.h"

namespace {

using steady = std::chrono::steady_clock;

struct virtual_clock {
  virtual_clock() { HbClockSetVirtual(TRUE); }
  ~virtual_clock() { HbClockSetVirtual(FALSE); }
};

// A false condition with nothing posted, on either clock: the wait gives up
// at its deadline, not before, and says what it waited for.
TEST(KitWaits, AFalseConditionWithNothingPostedFailsAtTheDeadline) {
  for (bool virtual_time : {false, true}) {
    SCOPED_TRACE(virtual_time ? "virtual clock" : "real clock");
    std::unique_ptr<virtual_clock> clock;
    if (virtual_time) clock = std::make_unique<virtual_clock>();
    const steady::time_point start = steady::now();
    const testing::AssertionResult waited = hbtest::pump_until([] { return false; }, 50, "nothing at all");
    EXPECT_GE(steady::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(waited);
    EXPECT_NE(std::string(waited.message()).find("waiting for nothing at all"), std::string::npos)
        << waited.message();
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const testing::AssertionResult signalled = hbtest::pump_until_signalled(never, 50, "an event never set");
    EXPECT_FALSE(signalled);
    EXPECT_NE(std::string(signalled.message()).find("an event never set"), std::string::npos);
    CloseHandle(never);
  }
}

// A message that makes the condition true ends the wait; so does a change
// with no message once the wait re-checks, and an event set elsewhere.
TEST(KitWaits, EachWaitEndsOnWhatItWaitsFor) {
  bool seen = false;
  HWND window = hbtest::make_window(WS_POPUP);
  hbtest::recording().reset();
  hbtest::recording().answer(WM_USER, [&](HWND, UINT, WPARAM, LPARAM, LRESULT* result) {
    seen = true;
    *result = 0;
    return true;
  });
  std::thread poster([window] { PostMessageA(window, WM_USER, 0, 0); });
  EXPECT_TRUE(hbtest::pump_until([&] { return seen; }, hbtest::kWaitMs, "the posted message"));
  poster.join();

  std::atomic<bool> flag{false};
  std::thread setter([&] { flag = true; });
  EXPECT_TRUE(hbtest::pump_until([&] { return flag.load(); }, hbtest::kWaitMs, "the flag", 10));
  setter.join();

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread signaller([event] { SetEvent(event); });
  EXPECT_TRUE(hbtest::pump_until_signalled(event, hbtest::kWaitMs, "the event"));
  signaller.join();
  CloseHandle(event);
  DestroyWindow(window);
}

// A program that says nothing and keeps running: reading gives up at the
// deadline, and waiting for its end kills it there.
TEST(KitWaits, AProgramThatSaysNothingIsGivenUpOnAtTheDeadline) {
  hbtest::running_program quiet;
  ASSERT_TRUE(quiet.start({"/bin/sleep", "600"}));
  EXPECT_FALSE(quiet.read_until("anything", 50));
  EXPECT_NE(quiet.output().find("gave up after 50 ms"), std::string::npos) << quiet.output();
  EXPECT_EQ(quiet.wait(50), 128 + SIGKILL);
  EXPECT_NE(quiet.output().find("waiting for the program's end"), std::string::npos) << quiet.output();
}

}  // namespace
