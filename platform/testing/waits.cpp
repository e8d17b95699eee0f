// Bounded waits that dispatch the thread's messages while they wait.
#include "hb_waits.h"

#include <algorithm>
#include <chrono>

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
    const DWORD r = MsgWaitForMultipleObjectsEx(1, &handle, left_until(end), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return testing::AssertionSuccess();
    if (r == WAIT_FAILED) return testing::AssertionFailure() << "could not wait for " << what;
    if (r == WAIT_TIMEOUT) {
      if (left_until(end) == 0) return gave_up(deadline_ms, what);
      continue;  // woken a moment early
    }
    bool quit = false;
    while (dispatch_one(quit) && !quit) {
    }
    if (quit) return testing::AssertionFailure() << "WM_QUIT came while waiting for " << what;
  }
}

}  // namespace hbtest
