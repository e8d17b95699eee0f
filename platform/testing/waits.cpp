// The test kit's bounded waits, and the guard of a wait that has no deadline of its own.
#include "hb_waits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace hbtest {
namespace {

using steady = std::chrono::steady_clock;

// Milliseconds left until end, rounded up so that a wait never ends before
// it; 0 once it has passed.
DWORD left_until(steady::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - steady::now()).count();
  return left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, 0x7FFFFFFF));
}

testing::AssertionResult gave_up(DWORD deadline_ms, const char* what) {
  return testing::AssertionFailure() << "gave up after " << deadline_ms << " ms waiting for " << what;
}

// Dispatches one queued message; false when none was queued. A WM_QUIT is
// taken off the queue and reported through quit.
bool dispatch_one(bool& quit) {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    quit = true;
    return true;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

}  // namespace

testing::AssertionResult pump_until(const std::function<bool()>& done, DWORD deadline_ms, const char* what,
                                    DWORD recheck_ms) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    if (done()) return testing::AssertionSuccess();
    bool quit = false;
    if (dispatch_one(quit)) {
      if (quit) return testing::AssertionFailure() << "WM_QUIT came while waiting for " << what;
      // A queue that never empties (a window posting itself) still ends.
      if (left_until(end) == 0) return done() ? testing::AssertionSuccess() : gave_up(deadline_ms, what);
      continue;
    }
    // Looking at the queue handled what other threads had sent.
    if (done()) return testing::AssertionSuccess();
    // The queue is empty: sleep until something reaches it, the next
    // re-check falls due or the deadline passes. The wait's time-out is
    // real time even while the layer's clock is virtual.
    const DWORD left = left_until(end);
    if (left == 0) return done() ? testing::AssertionSuccess() : gave_up(deadline_ms, what);
    MsgWaitForMultipleObjectsEx(0, nullptr, std::min(left, recheck_ms), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

testing::AssertionResult pump_until_signalled(HANDLE handle, DWORD deadline_ms, const char* what) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    // One message at a time: the handle and the clock are looked at again
    // after each, so a queue that never empties cannot outrun either.
    const DWORD r = MsgWaitForMultipleObjectsEx(1, &handle, left_until(end), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return testing::AssertionSuccess();
    if (r == WAIT_FAILED) return testing::AssertionFailure() << "could not wait for " << what;
    bool quit = false;
    if (r == WAIT_OBJECT_0 + 1 && dispatch_one(quit) && quit)
      return testing::AssertionFailure() << "WM_QUIT came while waiting for " << what;
    if (left_until(end) == 0) {
      const DWORD last = WaitForSingleObject(handle, 0);
      return last == WAIT_OBJECT_0 || last == WAIT_ABANDONED ? testing::AssertionSuccess()
                                                              : gave_up(deadline_ms, what);
    }
  }
}

testing::AssertionResult spin_until(const std::function<bool()>& done, DWORD deadline_ms, const char* what) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  while (!done()) {
    if (steady::now() >= end) return done() ? testing::AssertionSuccess() : gave_up(deadline_ms, what);
    std::this_thread::yield();
  }
  return testing::AssertionSuccess();
}

wait_guard::wait_guard(DWORD deadline_ms, std::string what) {
  const steady::time_point end = steady::now() + std::chrono::milliseconds(deadline_ms);
  watch_ = std::thread([this, end, deadline_ms, what = std::move(what)] {
    std::unique_lock<std::mutex> hold(lock_);
    if (dismissed_.wait_until(hold, end, [this] { return done_; })) return;
    std::fprintf(stderr, "[the test gave up after %u ms waiting for %s]\n", static_cast<unsigned>(deadline_ms),
                 what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  });
}

wait_guard::~wait_guard() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
  }
  dismissed_.notify_one();
  watch_.join();
}

testing::AssertionResult wait_signalled(HANDLE handle, DWORD deadline_ms, const char* what) {
  const DWORD r = WaitForSingleObject(handle, deadline_ms);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return testing::AssertionSuccess();
  if (r == WAIT_TIMEOUT) return gave_up(deadline_ms, what);
  return testing::AssertionFailure() << "could not wait for " << what;
}

testing::AssertionResult pump_until_quit(DWORD deadline_ms, const char* what) {
  return dispatch_until_quit(deadline_ms) ? testing::AssertionSuccess() : gave_up(deadline_ms, what);
}

}  // namespace hbtest
