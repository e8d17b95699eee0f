// Profiler points: a counter per profiled function, set up on its first
// call, that writes "PROFILE_REPORT %s calls %d times, takes %d ms" to
// "profiler.log" when the process ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// The stamps a scope takes at its ends: the processor's time-stamp counter
// where it runs at one rate on every core (a third of the cost of a clock
// read, on paths that run per record), else the steady clock's ticks.
namespace profile_stamps {
bool invariant_tsc();
inline bool use_tsc() {
  static const bool tsc = invariant_tsc();
  return tsc;
}
inline uint64_t now() {
#if defined(__x86_64__) || defined(__i386__)
  if (use_tsc()) return __rdtsc();
#endif
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
// Stamps as steady-clock time.
std::chrono::steady_clock::duration to_duration(uint64_t stamps);
}  // namespace profile_stamps

class profile_counter {
 public:
  using clock = std::chrono::steady_clock;

  // One thread's sums. A thread that counts takes a tally of its own, which
  // only it writes, so threads passing one profile point at once do not
  // fight over a cache line on every call; threads past the counter's own
  // tallies share one, with locked adds.
  struct alignas(64) tally {
    std::atomic<uint64_t> owner{0};  // the thread that writes it; 0 while free
    std::atomic<uint64_t> calls{0};
    std::atomic<uint64_t> stamps{0};
    bool shared = false;

    void add(std::atomic<uint64_t>& sum, uint64_t n) {
      if (shared)
        sum.fetch_add(n, std::memory_order_relaxed);
      else
        sum.store(sum.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    void add_call() { add(calls, 1); }
    void add_stamps(uint64_t n) { add(stamps, n); }
  };

  explicit profile_counter(const char* name);
  // Writes the report (at process exit for a function's static counter).
  ~profile_counter();
  profile_counter(const profile_counter&) = delete;
  profile_counter& operator=(const profile_counter&) = delete;

  // The calling thread's tally.
  tally& own_tally();
  void add_call() { own_tally().add_call(); }
  void add_time(clock::duration d) {
    total_.fetch_add(static_cast<uint64_t>(d.count()), std::memory_order_relaxed);
  }
  void add_stamps(uint64_t stamps) { own_tally().add_stamps(stamps); }
  uint32_t calls() const;
  int64_t total_ms() const;
  // Tells a counter from one that stood at the same address before it.
  uint64_t id() const { return id_; }

 private:
  static constexpr int thread_tallies = 8;
  tally& claim_tally();

  tally tallies_[thread_tallies];
  tally shared_;
  std::string name_;
  uint64_t id_;
  std::atomic<uint64_t> total_{0};  // clock ticks
};

// Counts a call and adds the time spent in the scope, on every path out.
// Each call keeps its own start.
class profile_scope {
 public:
  explicit profile_scope(profile_counter& counter) : tally_(counter.own_tally()), start_(profile_stamps::now()) {
    tally_.add_call();
  }
  ~profile_scope() {
    const uint64_t end = profile_stamps::now();
    // A scope that moved to a core whose counter lags adds nothing.
    if (end > start_) tally_.add_stamps(end - start_);
  }
  profile_scope(const profile_scope&) = delete;
  profile_scope& operator=(const profile_scope&) = delete;

 private:
  profile_counter::tally& tally_;
  uint64_t start_;
};

#define HB_PROFILE_CONCAT2(a, b) a##b
#define HB_PROFILE_CONCAT(a, b) HB_PROFILE_CONCAT2(a, b)
// Profiles the rest of the enclosing scope under name.
#define PROFILE_SCOPE(name)                                                  \
  static profile_counter HB_PROFILE_CONCAT(profile_counter_, __LINE__)(name); \
  profile_scope HB_PROFILE_CONCAT(profile_scope_, __LINE__)(HB_PROFILE_CONCAT(profile_counter_, __LINE__))
