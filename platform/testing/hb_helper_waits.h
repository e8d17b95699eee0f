// The one deadline of the tests' waits and the bounded waits of the helper
// programs that tests start, which have no test framework: a helper whose
// test stopped talking to it ends by itself instead of living on. The
// test kit's own waits (hb_waits.h) build on these.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace hbtest {

// How long a test waits for another thread or process before it gives up:
// room for a loaded machine and the sanitizers, well within the suite's
// time-out for one test. Helpers wait as long for their test.
inline constexpr DWORD kWaitMs = 120000;

// Whether the handle was signalled (or its mutex abandoned) in time.
inline bool signalled_within(HANDLE handle, DWORD deadline_ms = kWaitMs) {
  const DWORD r = WaitForSingleObject(handle, deadline_ms);
  return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

// When a wait of deadline_ms from now ends, in real time, whatever the
// layer's clock says.
inline std::chrono::steady_clock::time_point deadline_in(DWORD deadline_ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
}

// GetMessageA that gives up at a deadline: true with the next message;
// false at WM_QUIT (msg holds it) or at the deadline (msg.message is 0).
// The clock is looked at before every message, so a queue that never
// empties ends it too.
inline bool get_message_before(MSG& msg, std::chrono::steady_clock::time_point end) {
  using steady = std::chrono::steady_clock;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - steady::now()).count();
    if (left <= 0) {
      msg = MSG{};
      return false;
    }
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return msg.message != WM_QUIT;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<long long>(left, 0x7FFFFFFF)), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

// A thread's message loop: dispatches its messages until WM_QUIT comes
// (true) or the deadline passes (false).
inline bool dispatch_until_quit(DWORD deadline_ms = kWaitMs) {
  const auto end = deadline_in(deadline_ms);
  MSG msg;
  while (get_message_before(msg, end)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return msg.message == WM_QUIT;
}

}  // namespace hbtest
