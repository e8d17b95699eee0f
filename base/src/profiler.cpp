// Profiler counters, the rate of their stamps and the report they write when
// the process ends.
#include "base/profiler.h"

#include <pthread.h>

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

namespace {

std::atomic<uint64_t> g_next_counter_id{1};

// Each thread remembers the tally it took at the counters it passed last,
// so a profile point costs one look-up here, not a search of the tallies.
// Plain data: a thread's cache holds nothing to free when it or the
// module ends.
struct cached_tally {
  const profile_counter* counter = nullptr;
  uint64_t id = 0;
  profile_counter::tally* tally = nullptr;
};
constexpr size_t tally_cache_size = 16;
thread_local cached_tally t_tallies[tally_cache_size];

size_t cache_slot(const profile_counter* counter) {
  return (reinterpret_cast<uintptr_t>(counter) / alignof(profile_counter::tally)) % tally_cache_size;
}

uint64_t this_thread_tag() { return static_cast<uint64_t>(pthread_self()); }

}  // namespace

profile_counter::profile_counter(const char* name)
    : name_(name ? name : ""), id_(g_next_counter_id.fetch_add(1, std::memory_order_relaxed)) {
  shared_.shared = true;
}

profile_counter::tally& profile_counter::own_tally() {
  cached_tally& cached = t_tallies[cache_slot(this)];
  if (cached.counter == this && cached.id == id_) return *cached.tally;
  tally& mine = claim_tally();
  cached = {this, id_, &mine};
  return mine;
}

profile_counter::tally& profile_counter::claim_tally() {
  const uint64_t self = this_thread_tag();
  // A thread that ended leaves its tally to whichever thread gets its id:
  // still one writer at a time.
  for (tally& t : tallies_)
    if (t.owner.load(std::memory_order_relaxed) == self) return t;
  for (tally& t : tallies_) {
    uint64_t free = 0;
    if (t.owner.compare_exchange_strong(free, self, std::memory_order_relaxed)) return t;
  }
  return shared_;
}

uint32_t profile_counter::calls() const {
  uint64_t sum = shared_.calls.load(std::memory_order_relaxed);
  for (const tally& t : tallies_) sum += t.calls.load(std::memory_order_relaxed);
  return static_cast<uint32_t>(sum);
}

int64_t profile_counter::total_ms() const {
  uint64_t stamps = shared_.stamps.load(std::memory_order_relaxed);
  for (const tally& t : tallies_) stamps += t.stamps.load(std::memory_order_relaxed);
  auto total = clock::duration(static_cast<clock::rep>(total_.load())) + profile_stamps::to_duration(stamps);
  return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
}

profile_counter::~profile_counter() {
  trace_log::write("profiler.log", "PROFILE_REPORT %s calls %d times, takes %d ms", name_.c_str(),
                   static_cast<int>(calls()), static_cast<int>(total_ms()));
}
