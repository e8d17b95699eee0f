// Profiler counters, the rate of their stamps and the report they write when
// the process ends.
#include "base/profiler.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "base/trace_log.h"

namespace profile_stamps {

bool invariant_tsc() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000000, &a, &b, &c, &d) || a < 0x80000007) return false;
  if (!__get_cpuid(0x80000007, &a, &b, &c, &d)) return false;
  return (d & (1u << 8)) != 0;
#else
  return false;
#endif
}

namespace {

// Both clocks read together when the module loads: the stamps' rate is
// measured against the steady clock over the process's life so far.
struct origin {
  std::chrono::steady_clock::time_point time = std::chrono::steady_clock::now();
  uint64_t stamp = now();
};
const origin& start() {
  static const origin o;
  return o;
}
const bool g_started = (start(), true);

}  // namespace

std::chrono::steady_clock::duration to_duration(uint64_t stamps) {
  if (!use_tsc()) return std::chrono::steady_clock::duration(static_cast<std::chrono::steady_clock::rep>(stamps));
  const origin& o = start();
  auto span = std::chrono::steady_clock::now() - o.time;
  // Too short a span to measure the rate by: wait until it is not.
  if (span < std::chrono::milliseconds(1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1) - span);
    span = std::chrono::steady_clock::now() - o.time;
  }
  const uint64_t elapsed = now() - o.stamp;
  if (elapsed == 0) return {};
  const long double per_stamp = static_cast<long double>(span.count()) / static_cast<long double>(elapsed);
  return std::chrono::steady_clock::duration(
      static_cast<std::chrono::steady_clock::rep>(static_cast<long double>(stamps) * per_stamp));
}

}  // namespace profile_stamps

int64_t profile_counter::total_ms() const {
  auto total = clock::duration(static_cast<clock::rep>(total_.load())) + profile_stamps::to_duration(stamps_.load());
  return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
}

profile_counter::~profile_counter() {
  trace_log::write("profiler.log", "PROFILE_REPORT %s calls %d times, takes %d ms", name_.c_str(),
                   static_cast<int>(calls()), static_cast<int>(total_ms()));
}
