// A short busy wait before a thread of a cross-thread send goes to sleep:
// the sender for its reply, the receiver for the next message. Both are
// often running on CPUs of their own, and the answer then comes sooner than
// a sleep and a wake-up would take. Used by queue.cpp and send.cpp.
#pragma once

#include <cstdint>

#include "core/wake.h"

namespace hb::win {

// How long one spin lasts at most: well below what a sleep and a wake-up
// through the kernel cost, so a spin that finds nothing loses little.
constexpr uint64_t kSpinBudgetNs = 20000;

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

}  // namespace hb::win
