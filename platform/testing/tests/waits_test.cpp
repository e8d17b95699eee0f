// The kit's waits end at their deadline whether nothing comes or something
// never stops coming, in real time even while the layer's clock is virtual,
// and end at once on what they wait for.
#include <gtest/gtest.h>

#include <hb_testing.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A window that posts itself a message each time it handles one, so that
// its thread's queue never empties, until a far cut-off: a wait that only
// looked at the clock when the queue was empty would run to the cut-off.
class self_poster {
 public:
  static constexpr UINT kAgain = WM_APP + 7;
  self_poster() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "kit_waits_self_poster";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    cut_off() = steady::now() + std::chrono::seconds(20);
    PostMessageA(window_, kAgain, 0, 0);
  }
  ~self_poster() { DestroyWindow(window_); }
  // Whether the window was still posting to itself.
  bool still_posting() const { return steady::now() < cut_off(); }

 private:
  static steady::time_point& cut_off() {
    static steady::time_point at;
    return at;
  }
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kAgain) return DefWindowProcA(hwnd, msg, wp, lp);
    if (steady::now() < cut_off()) PostMessageA(hwnd, kAgain, 0, 0);
    return 0;
  }
  HWND window_ = nullptr;
};

// Each wait that dispatches ends at its deadline while messages keep coming.
TEST(KitWaits, EachWaitEndsAtItsDeadlineWhileMessagesKeepComing) {
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const struct {
    const char* wait;
    std::function<testing::AssertionResult()> run;
  } waits[] = {
      {"pump_until", [] { return hbtest::pump_until([] { return false; }, 300, "nothing at all"); }},
      {"pump_until with re-checks", [] { return hbtest::pump_until([] { return false; }, 300, "nothing", 10); }},
      {"pump_until_signalled", [never] { return hbtest::pump_until_signalled(never, 300, "an event never set"); }},
      {"pump_until_quit", [] { return hbtest::pump_until_quit(300, "a WM_QUIT never posted"); }},
  };
  for (const auto& w : waits) {
    SCOPED_TRACE(w.wait);
    self_poster poster;
    const testing::AssertionResult waited = w.run();
    EXPECT_TRUE(poster.still_posting()) << "the wait ran until the window stopped posting";
    EXPECT_FALSE(waited);
    EXPECT_NE(std::string(waited.message()).find("gave up after 300 ms"), std::string::npos) << waited.message();
  }
  CloseHandle(never);
}

// A program that prints without end, until a far cut-off, one line that
// never ends into a pipe so large that there is always more to read: this
// test run again as a second process, where it does that. Reading for a
// line gives up at the deadline, and waiting for its end kills it there.
TEST(KitWaits, AProgramThatNeverStopsPrintingIsGivenUpOnAtTheDeadline) {
  if (std::getenv("HB_KIT_CHATTY")) {
    ::fcntl(1, F_SETPIPE_SZ, 1 << 20);
    std::printf("flooding\n");
    std::fflush(stdout);
    const std::string line(1 << 16, 'y');
    const auto cut_off = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Several writers: one of them runs whenever the reader drains the pipe.
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
      writers.emplace_back([&] {
        while (std::chrono::steady_clock::now() < cut_off)
          if (::write(1, line.data(), line.size()) < 0) break;
      });
    for (std::thread& writer : writers) writer.join();
    return;
  }
  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_KIT_CHATTY=1");
  hbtest::running_program chatty;
  ASSERT_TRUE(chatty.start({hbtest::test_dir() + "/platform_testing_tests",
                            "--gtest_filter=KitWaits.AProgramThatNeverStopsPrintingIsGivenUpOnAtTheDeadline"},
                           env));
  ASSERT_TRUE(chatty.read_until("flooding")) << chatty.output();
  EXPECT_FALSE(chatty.read_until("anything", 300));
  int code = 0;
  EXPECT_FALSE(chatty.exited(code)) << "read until the program ended";
  EXPECT_NE(chatty.output().find("gave up after 300 ms"), std::string::npos);
  EXPECT_EQ(chatty.wait(300), 128 + SIGKILL);
  EXPECT_NE(chatty.output().find("waiting for the program's end"), std::string::npos);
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

// A shell command as popen() runs it: its standard output and exit code,
// and an end at the deadline.
TEST(KitWaits, AShellCommandGivesItsOutputAndEndsAtTheDeadline) {
  const hbtest::program_result said = hbtest::run_shell("echo out; echo err >&2; exit 3");
  EXPECT_EQ(said.code, 3);
  EXPECT_EQ(said.output, "out\n");
  const hbtest::program_result quiet = hbtest::run_shell("exec sleep 600", 50);
  EXPECT_EQ(quiet.code, 128 + SIGKILL);
  EXPECT_NE(quiet.output.find("waiting for the program's end"), std::string::npos) << quiet.output;
}

// A wait that never ends under a guard ends the run at the guard's deadline,
// naming what it waited for: shown by this test run again as a second
// process, where it takes that wait.
TEST(KitWaits, AGuardEndsTheRunOfAWaitThatNeverEndsAndSaysWhatItWaitedFor) {
  if (std::getenv("HB_KIT_GUARDED_WAIT")) {
    hbtest::wait_guard guard(50, "an event never set");
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, INFINITE);
    return;
  }
  std::vector<std::string> env = hbtest::this_environment();
  env.push_back("HB_KIT_GUARDED_WAIT=1");
  const hbtest::program_result run = hbtest::run_program(
      {hbtest::test_dir() + "/platform_testing_tests",
       "--gtest_filter=KitWaits.AGuardEndsTheRunOfAWaitThatNeverEndsAndSaysWhatItWaitedFor"},
      env);
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("[the test gave up after 50 ms waiting for an event never set]"), std::string::npos)
      << run.output;
}

}  // namespace
