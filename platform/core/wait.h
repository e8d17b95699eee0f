// Waiting on kernel handles together with an in-process wake-up, for the
// parts of the layer that need more than WaitForMultipleObjects (the window
// manager's MsgWaitForMultipleObjects: handles plus "input arrived").
//
//   hb::wake_source input;                 // one per message queue
//   ...another thread: input.signal();     // a message was posted
//   DWORD r = hb::wait_handles(h, n, false, timeout, &input);
//   if (r == WAIT_OBJECT_0 + n) { /* the wake source fired */ }
#pragma once

#include <atomic>
#include <cstdint>

#include "win/kernel.h"

namespace hb {

// Visible outside the library too, so that the core's tests reach it.
#define HB_WAIT_API __attribute__((visibility("default")))

// A flag another thread raises to end a wait early. It stays raised until a
// wait that includes it reports it (the report consumes it) or reset() is
// called, so a signal sent before the wait starts is not lost. Raising it
// wakes the waits that include it and no others: it has a wake word of its
// own, and in the fallback of waits on several objects it also wakes the
// waiting thread's own word.
class wake_source {
 public:
  wake_source() = default;
  wake_source(const wake_source&) = delete;
  wake_source& operator=(const wake_source&) = delete;

  // Raises the flag and wakes every wait that includes this source.
  HB_WAIT_API void signal();
  void reset() { raised_.store(false); }
  bool is_raised() const { return raised_.load(); }
  // Lowers the flag; true when it was raised.
  bool consume() { return raised_.exchange(false); }
  // Whether a wait that includes it is asleep now (for tests).
  bool waited_on() const { return sleepers_.load() != 0 || waiter_word_.load() != nullptr; }

 private:
  friend struct wake_access;  // the waits (sync.cpp)
  std::atomic<bool> raised_{false};
  std::atomic<uint32_t> word_{0};      // bumped by signal(); waits sleep on it
  std::atomic<uint32_t> sleepers_{0};  // waits asleep on word_
  std::atomic<uint32_t*> waiter_word_{nullptr};  // the fallback's word of the waiting thread
};

// Waits as WaitForMultipleObjects does on count handles (0..64; count may be
// 0 when wake is given) and, when wake is not null, on the wake source too.
// Returns WAIT_OBJECT_0 + i or WAIT_ABANDONED_0 + i for handle i,
// WAIT_OBJECT_0 + count when the wake source fired (it is consumed), or
// WAIT_TIMEOUT; WAIT_FAILED with SetLastError on a bad handle or argument.
// With wait_all the handles must all be signalled together, while the wake
// source still ends the wait on its own. Time-outs run in real time
// (INFINITE waits forever; 0 only polls).
HB_WAIT_API DWORD wait_handles(const HANDLE* handles, DWORD count, bool wait_all, DWORD timeout_ms,
                   wake_source* wake);

// How many waits sleep on an object now (tests wait for a waiter to be
// asleep before they look at what wakes it); 0 for a bad handle.
HB_WAIT_API uint32_t waits_asleep_on(HANDLE handle);

}  // namespace hb
