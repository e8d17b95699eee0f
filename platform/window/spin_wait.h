// A short busy wait before a thread of a send goes to sleep: the sender for
// its answer, the receiver that just answered for the next message, within
// the process or on the thread's inbox from another. When both threads run
// on CPUs of their own, the other side's move comes sooner than a sleep and
// a wake-up through the kernel would take; when every CPU has work, it
// would only delay the other side. Used by queue.cpp and send.cpp.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "core/wake.h"
#include "window/machine_load.h"

namespace hb::win {

// How long one spin lasts at most: about what a sleep and a wake-up cost,
// so a spin that finds nothing loses at most that much.
constexpr uint64_t kSpinBudgetNs = 20000;
// The most waits that sleep at once after spins that found nothing.
constexpr uint32_t kMaxSpinSkips = 8;
// How much longer a spin lasts, yielding, when the other thread had to be
// woken for the hand-over: about what waking a thread on an idle CPU of a
// virtual machine takes, where an idle CPU is halted. Without it, two
// threads that pass messages back and forth and once fall asleep stay in
// step asleep: each one's spin ends before the other has woken.
constexpr uint64_t kWokenSpinNs = 150000;

// Whether spinning can pay: the process may run on more than one CPU. On
// one CPU the other thread cannot move while this one spins.
bool spin_allowed();

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// A yield longer than this gave the CPU to another process. A few such
// yields close together tell a busy machine: spins that yield then rest
// for kYieldRestNs. A lone one (a passing task of the system) does not.
constexpr uint64_t kLostYieldNs = 100000;
constexpr uint64_t kLostYieldsApartNs = 100000000;
constexpr int kLostYieldsToRest = 3;
constexpr uint64_t kYieldRestNs = 1000000000;
bool yielding_spins_rest();
void note_lost_yield();

// Spins while ready() is false, at most kSpinBudgetNs; true once it holds.
template <class Ready>
bool spin_until(Ready&& ready) {
  if (!spin_allowed()) return false;
  const uint64_t start = steady_ns();
  for (unsigned i = 1;; ++i) {
    if (ready()) return true;
    cpu_relax();
    if ((i & 31) == 0 && steady_ns() - start >= kSpinBudgetNs) return ready();
  }
}

// Spins as spin_until, yielding the CPU at each turn: a frame from another
// process wakes its reader on the writer's CPU when that CPU looks free, so
// the other side may be waiting for this very CPU. On a busy machine a
// yield hands the CPU to another process for its whole slice: such a yield
// ends the spin, and a few of them rest these spins a while.
template <class Ready>
bool spin_yielding_until(Ready&& ready, uint64_t budget_ns = kSpinBudgetNs) {
  if (!spin_allowed() || yielding_spins_rest()) return false;
  const uint64_t start = steady_ns();
  for (;;) {
    if (ready()) return true;
    const uint64_t before = steady_ns();
    if (before - start >= budget_ns) return false;
    ::sched_yield();
    if (steady_ns() - before >= kLostYieldNs) {
      note_lost_yield();
      return ready();
    }
  }
}

// A spin as spin_until (spin_yielding_until when yielding), longer when
// the other thread had to be woken, made only while spins pay: not while
// every CPU of the machine has work, and after two in a row that found
// nothing (a peer that takes long), the next 1, 2, 4 ... kMaxSpinSkips
// waits sleep at once. Record is spin_record.
template <class Record, class Ready>
bool spin_if_paying(Record& record, Ready&& ready, bool yielding = false, bool other_was_woken = false) {
  if (machine_busy()) return false;
  if (record.skip) {
    --record.skip;
    return false;
  }
  if ((yielding ? spin_yielding_until(ready) : spin_until(ready)) ||
      (other_was_woken && spin_yielding_until(ready, kWokenSpinNs))) {
    record.backoff = 0;
    return true;
  }
  // One failure alone (a peer that was done) costs nothing later.
  record.skip = record.backoff;
  record.backoff = record.backoff ? std::min(record.backoff * 2, kMaxSpinSkips) : 1;
  return false;
}

}  // namespace hb::win
