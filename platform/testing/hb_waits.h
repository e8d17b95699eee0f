// The test kit's waits for what other threads and processes do: each ends
// at its deadline, measured in real time whatever the layer's clock says, and
// a failure names what was waited for. Used by every test that waits.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "hb_helper_waits.h"

namespace hbtest {

// Dispatches the thread's messages until done() holds, asking it again after
// every message. Fails, naming what, when the deadline passes first or
// WM_QUIT comes. For state that changes with no message to this thread (a
// file, a database, another process's work), give recheck_ms: done() is then
// also asked at that interval, never only once before a long wait.
testing::AssertionResult pump_until(const std::function<bool()>& done, DWORD deadline_ms, const char* what,
                                    DWORD recheck_ms = INFINITE);

// Dispatches the thread's messages until the handle is signalled.
testing::AssertionResult pump_until_signalled(HANDLE handle, DWORD deadline_ms, const char* what);

// Yields the CPU until done() holds, for a change another thread makes with
// no signal to wait on (a thread asleep in a wait, a count it keeps): asks
// again after every yield, without dispatching. Fails, naming what, at the
// deadline.
testing::AssertionResult spin_until(const std::function<bool()>& done, DWORD deadline_ms, const char* what);

// Waits for the handle without dispatching (a thread with no windows, a
// process's end, a handle the wait must not take messages around).
testing::AssertionResult wait_signalled(HANDLE handle, DWORD deadline_ms, const char* what);

// Waits for a future (or shared future) another thread fulfils, without
// dispatching.
template <class Future>
testing::AssertionResult ready_within(const Future& result, DWORD deadline_ms, const char* what) {
  if (result.wait_for(std::chrono::milliseconds(deadline_ms)) == std::future_status::ready)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "gave up after " << deadline_ms << " ms waiting for " << what;
}

// Bounds a wait that has no deadline of its own by design (a test of
// INFINITE itself): when the guard still lives at its deadline, the test
// program ends at once, naming what was waited for, instead of hanging.
class wait_guard {
 public:
  wait_guard(DWORD deadline_ms, std::string what);
  ~wait_guard();
  wait_guard(const wait_guard&) = delete;
  wait_guard& operator=(const wait_guard&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable dismissed_;
  bool done_ = false;
  std::thread watch_;
};

// A thread's message loop: dispatches its messages until WM_QUIT comes.
// Fails, naming what, when the deadline passes first.
testing::AssertionResult pump_until_quit(DWORD deadline_ms, const char* what);

}  // namespace hbtest
