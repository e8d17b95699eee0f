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
// Shared by the process's threads; a race between two of them only shifts
// the count by one.
std::atomic<uint64_t> g_yield_rest_until{0};  // steady_ns
std::atomic<uint64_t> g_last_lost_yield{0};   // steady_ns
std::atomic<int> g_lost_yields{0};            // close together, up to the last
}  // namespace

bool yielding_spins_rest() {
  const uint64_t until = g_yield_rest_until.load(std::memory_order_relaxed);
  return until && steady_ns() < until;
}

void note_lost_yield() {
  const uint64_t now = steady_ns();
  const bool close = now - g_last_lost_yield.exchange(now, std::memory_order_relaxed) < kLostYieldsApartNs;
  if (!close) g_lost_yields.store(0, std::memory_order_relaxed);
  if (g_lost_yields.fetch_add(1, std::memory_order_relaxed) + 1 >= kLostYieldsToRest) {
    g_lost_yields.store(0, std::memory_order_relaxed);
    g_yield_rest_until.store(now + kYieldRestNs, std::memory_order_relaxed);
  }
}

}  // namespace hb::win
