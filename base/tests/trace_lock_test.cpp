// The test program as its own trace host: its trace_file_diag can hold a
// writer inside its line, with the writers' lock taken.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <windows.h>

#include "base/trace_log.h"
#include "hb_waits.h"

namespace {

HANDLE entered = nullptr;
HANDLE go_on = nullptr;
std::atomic<int> pieces{0};

}  // namespace

HB_EXPORT void trace_file_diag(const char*, const char*) {
  if (pieces++ == 0) {
    SetEvent(entered);
    EXPECT_TRUE(hbtest::wait_signalled(go_on, hbtest::kWaitMs, "the test's go-on"));
  }
}

HB_EXPORT int throw_assert(const char*, int, const void*) { return 0; }

TEST(TraceLock, DisabledCallTakesNoLock) {
  entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  go_on = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  trace_log::set_flags(trace_log::flag_files);
  ASSERT_TRUE(trace_log::bind_exports(GetModuleHandleA(nullptr)));
  std::thread writer([] { trace_log::write(nullptr, "held line"); });
  ASSERT_EQ(WaitForSingleObject(entered, 30000), WAIT_OBJECT_0);
  // A writer is inside its line. With the outputs off, a call returns at
  // once instead of waiting for it.
  trace_log::set_flags(0);
  trace_log::write(nullptr, "not written");
  EXPECT_EQ(pieces.load(), 1);
  SetEvent(go_on);
  writer.join();
  EXPECT_EQ(pieces.load(), 3);  // the held line ends with its own outputs
  CloseHandle(entered);
  CloseHandle(go_on);
}
