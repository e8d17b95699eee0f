// The bar's self-test: all its cases pass through the module's export; a
// case fails when an earlier run left the test event reset, and when the
// double never answers (after its 5 s, on the virtual clock).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <hb_testing.h>

#include "bar_selftest.h"
#include "base/module.h"
#include "hb_test.h"
#include "interfaces/unit_test.h"
#include "module_state.h"

namespace {

// Runs the bar's self-test both through the function iepanel.dll exports and by calling single
// cases on an object built in this program. Before each case the fixture copies the two DLLs to a
// temporary folder, loads that copy and makes it the resource source for the bar code linked in
// here. One case walks the exported collection and checks its titles and results; the other two
// make run_case() fail, by a reset event and by a server that stays mute.
class BarSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = hbtest::make_temp_dir("selftest");
    for (const char* name : {"iepanel.dll", "panebar.dll"})
      ASSERT_TRUE(CopyFileA((hbtest::out_dir() + "/" + name).c_str(), (folder + "/" + name).c_str(),
                            FALSE));
    dll_ = LoadLibraryA((folder + "/iepanel.dll").c_str());
    ASSERT_NE(dll_, nullptr);
    // The bar's parts linked into this program take the module's resources.
    set_bar_instance(dll_);
    get_module()->resource_instance = dll_;
  }

  HMODULE dll_ = nullptr;
};

TEST_F(BarSelfTest, AllFourteenCasesPass) {
  auto entry = reinterpret_cast<get_test_collection_fn>(
      reinterpret_cast<void*>(GetProcAddress(dll_, "get_test_collection")));
  ASSERT_NE(entry, nullptr);
  unit_test_collection* collection = entry();
  ASSERT_NE(collection, nullptr);
  unit_test* test = collection->get_test(collection->get_first());
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(collection->get_next(collection->get_first()), nullptr) << "one test";
  // The results read in the loop below come from this run, so it has to be done first.
  EXPECT_TRUE(collection->run_all());
  std::vector<std::string> titles;
  for (unit_test_position at = test->get_first(); at; at = test->get_next(at)) {
    const unit_test_name* name = nullptr;
    ASSERT_TRUE(test->get_name(at, &name));
    // Packed: each field is read by value.
    const char* text = name->text;
    // The title is built from its stated length, so nothing here depends on a terminating zero.
    const uint32_t length = name->length;
    titles.emplace_back(text, length);
    const unit_test_result* result = nullptr;
    ASSERT_EQ(test->get_result(at, &result), 1);
    EXPECT_EQ(result->passed, 1) << titles.back();
  }
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "IE bar running. Loading hb_hdlr",
                        "hb_hdlr running. Loading IE bar",
                        "IE bar running. First terminating then loading again hb_hdlr",
                        "hb_hdlr running. First terminating then loading again IE bar",
                        "Turn off the ads bocking", "Turn on the ads bocking",
                        "Turn off the ac bocking", "Turn on the ac bocking",
                        "Turn off the ad bocking by content", "Turn on the ad bocking by content",
                        "Turn off the ad bocking by size", "Turn on the ad bocking by size",
                        "Flip ac blocking properties", "Refresh browser"}));
  collection->free();
}

TEST_F(BarSelfTest, AnEventLeftResetFailsTheCaseWithoutWaiting) {
  unit_test_hb_hdlr test;
  using order = unit_test_hb_hdlr::order;
  using again = unit_test_hb_hdlr::again;
  ResetEvent(test.test_event());
  EXPECT_FALSE(test.run_case(order::server_first, again::none, nullptr));
  // The watcher set it again: the next case waits for its connection.
  EXPECT_TRUE(test.run_case(order::server_first, again::none, nullptr));
}

TEST_F(BarSelfTest, ADoubleThatNeverAnswersFailsTheCaseAfterItsTime) {
  unit_test_hb_hdlr test;
  test.server().mute = true;
  HbClockSetVirtual(TRUE);
  const ULONGLONG start = HbClockNow();
  std::atomic<bool> done{false};
  // Manual-reset, so it stays signalled once set. With an auto-reset event the wait inside the
  // loop could use up the signal, the loop's condition would then never see it, and join() would
  // hang.
  HANDLE finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Time passes only while the case runs.
  std::thread clock([&] {
    while (WaitForSingleObject(finished, 0) != WAIT_OBJECT_0) {
      HbClockAdvance(100);
      WaitForSingleObject(finished, 5);
    }
  });
  // This call blocks until the case gives up, which is why another thread has to move the clock:
  // fifty steps of 100 make up the 5 s.
  const bool passed =
      test.run_case(unit_test_hb_hdlr::order::server_first, unit_test_hb_hdlr::again::none, nullptr);
  // The order matters: the signal ends the loop, join() waits for the thread to leave it, and only
  // then may the handle it waits on be closed. No ASSERT stands in between, since returning with
  // the thread unjoined would end the whole program.
  SetEvent(finished);
  clock.join();
  CloseHandle(finished);
  // Read while the clock is still virtual, so that both times come from the same clock. It moves
  // in steps and may pass the limit, hence "at least" below.
  const ULONGLONG waited = HbClockNow() - start;
  HbClockSetVirtual(FALSE);
  EXPECT_FALSE(passed);
  EXPECT_GE(waited, unit_test_hb_hdlr::connect_timeout);
}

}  // namespace
