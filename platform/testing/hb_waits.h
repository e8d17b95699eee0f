// The test kit's waits for what other threads and processes do: each ends
// at its deadline, measured in real time whatever the layer's clock says, and
// a failure names what was waited for. Used by every test that waits.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

namespace hbtest {

// How long a test waits for another thread or process before it gives up:
// room for a loaded machine and the sanitizers, well within the suite's
// time-out for one test.
inline constexpr DWORD kWaitMs = 120000;

// Dispatches the thread's messages until done() holds, asking it again after
// every message. Fails, naming what, when the deadline passes first or
// WM_QUIT comes. For state that changes with no message to this thread (a
// file, a database, another process's work), give recheck_ms: done() is then
// also asked at that interval, never only once before a long wait.
testing::AssertionResult pump_until(const std::function<bool()>& done, DWORD deadline_ms, const char* what,
                                    DWORD recheck_ms = INFINITE);

// Dispatches the thread's messages until the handle is signalled.
testing::AssertionResult pump_until_signalled(HANDLE handle, DWORD deadline_ms, const char* what);

}  // namespace hbtest
