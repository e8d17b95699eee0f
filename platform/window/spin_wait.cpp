// Whether the short spins of sends are worth making here, and the rest of
// the spins that yield on a busy machine.
#include "window/spin_wait.h"

#include <sched.h>

namespace hb::win {

bool spin_allowed() {
  static const bool allowed = [] {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return false;
    return CPU_COUNT(&cpus) > 1;
  }();
  return allowed;
}

namespace {
std::atomic<uint64_t> g_yield_rest_until{0};  // steady_ns
}  // namespace

bool yielding_spins_rest() {
  const uint64_t until = g_yield_rest_until.load(std::memory_order_relaxed);
  return until && steady_ns() < until;
}

void rest_yielding_spins() { g_yield_rest_until.store(steady_ns() + kYieldRestNs, std::memory_order_relaxed); }

}  // namespace hb::win
