// A short busy wait before a thread of a send goes to sleep: the sender for
// its answer, the receiver that just answered for the next message, within
// the process or on the thread's inbox from another. When both threads run
// on CPUs of their own, the other side's move comes sooner than a sleep and
// a wake-up through the kernel would take. Used by queue.cpp and send.cpp.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "core/wake.h"

namespace hb::win {

// How long a spin lasts at first, and at least: about what a sleep and a
// wake-up cost, so a spin that finds nothing loses at most that much.
constexpr uint64_t kSpinBudgetNs = 20000;
// The longest a spin grows to. A peer that answers later than a spin of
// the first length but sooner than this (a list that takes a row with its
// notices and layout) is caught by a spin that grew: each sleep would cost
// the sleeper a wake-up of an idle CPU, and the other side's spin for the
// next message then misses it too.
constexpr uint64_t kMaxSpinBudgetNs = 200000;
// The most waits that sleep at once after spins that found nothing.
constexpr uint32_t kMaxSpinSkips = 8;

// How a thread's spins before sleeping fared lately. After one that found
// nothing, the next waits sleep at once, more of them the more often spins
// failed in a row (a busy machine, or a peer that takes long). A wait that
// slept and whose awaited event came within kMaxSpinBudgetNs teaches the
// next spins to last that long.
struct spin_record {
  uint32_t skip = 0;     // waits left that sleep without spinning
  uint32_t backoff = 0;  // waits skipped after the last failure
  uint32_t budget_ns = kSpinBudgetNs;
};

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

// Spins while ready() is false, at most budget_ns; true once it holds.
// Past yield_after_ns each turn yields the CPU: a frame from another
// process wakes its reader on the writer's CPU when that CPU looks free,
// and a thread of this process may have been placed there too, so the
// other side may be waiting for this very CPU. On a busy machine a yield
// hands the CPU to another process for its whole slice: such a yield ends
// the spin, and a few of them rest the yielding spins a while.
template <class Ready>
bool spin_until(Ready&& ready, uint64_t budget_ns, uint64_t yield_after_ns) {
  if (!spin_allowed()) return false;
  bool yielding = yield_after_ns == 0;
  // A resting spin that yields from the start costs not even a look.
  if (yielding && yielding_spins_rest()) return false;
  const uint64_t start = steady_ns();
  for (unsigned i = 1;; ++i) {
    if (ready()) return true;
    if (!yielding && (i & 31) != 0) {
      cpu_relax();
      continue;
    }
    const uint64_t now = steady_ns();
    if (now - start >= budget_ns) return false;
    if (now - start < yield_after_ns) continue;
    if (!yielding) {
      if (yielding_spins_rest()) return false;
      yielding = true;
    }
    ::sched_yield();
    if (steady_ns() - now >= kLostYieldNs) {
      note_lost_yield();
      return ready();
    }
  }
}

// After a spin that found its event waited_ns after the wait began: no
// skips, and a spin grown for slow answers shrinks an eighth of the way
// towards twice that (at least the first length) as answers come sooner.
inline void note_spin_found(spin_record& record, uint64_t waited_ns) {
  record.backoff = 0;
  const uint64_t wanted = std::max<uint64_t>(kSpinBudgetNs, 2 * waited_ns);
  if (wanted < record.budget_ns) record.budget_ns -= static_cast<uint32_t>((record.budget_ns - wanted) / 8);
}

// A spin as spin_until, made only while spins pay: after two in a row that
// found nothing, the next 1, 2, 4 ... kMaxSpinSkips waits sleep at once.
// Yielding spins yield from the start, the others once past the first
// length. start is when the wait began (steady_ns).
template <class Ready>
bool spin_if_paying(spin_record& record, Ready&& ready, bool yielding, uint64_t start) {
  if (record.skip) {
    --record.skip;
    return false;
  }
  if (spin_until(ready, record.budget_ns, yielding ? 0 : kSpinBudgetNs)) {
    note_spin_found(record, steady_ns() - start);
    return true;
  }
  // One failure alone (a peer that was done) costs nothing later.
  record.skip = record.backoff;
  record.backoff = record.backoff ? std::min(record.backoff * 2, kMaxSpinSkips) : 1;
  return false;
}

// After a wait that spun in vain or skipped its spin and then slept: when
// what it waited for came (came) within kMaxSpinBudgetNs of its start, a
// spin that long would have caught it without a wake-up, so the next spins
// last a little longer than that and none are skipped; otherwise the spin
// shrinks back towards its first length.
inline void note_slept(spin_record& record, uint64_t waited_ns, bool came) {
  if (came && waited_ns <= kMaxSpinBudgetNs) {
    record.budget_ns = static_cast<uint32_t>(std::clamp<uint64_t>(waited_ns + waited_ns / 4, kSpinBudgetNs, kMaxSpinBudgetNs));
    record.skip = record.backoff = 0;
  } else {
    record.budget_ns = std::max<uint32_t>(kSpinBudgetNs, record.budget_ns / 2);
  }
}

// A wait of a thread of a send: a spin while spins pay, then sleep() when
// it found nothing; what that sleep took teaches the next spins.
template <class Ready, class Sleep>
void spin_then_sleep(spin_record& record, Ready&& ready, Sleep&& sleep) {
  const uint64_t start = steady_ns();
  if (spin_if_paying(record, ready, false, start)) return;
  sleep();
  note_slept(record, steady_ns() - start, ready());
}

}  // namespace hb::win
