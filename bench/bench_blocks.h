// What the same-run ratios of the benchmarks share: the sides of a ratio
// timed in short blocks that alternate, the best block of each kept, so that
// on a shared machine both meet the same moments of contention; and the
// load average the run met, reported beside each ratio.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchblocks {

inline double load_average() {
  double load[1] = {-1};
  return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

inline double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the sides in turn, rounds times; each side gives the seconds its
// block took (or a negative number when it failed). The best of each side.
template <size_t N>
std::array<double, N> best_of(int rounds, const std::array<std::function<double()>, N>& sides) {
  std::array<double, N> best;
  best.fill(std::numeric_limits<double>::infinity());
  for (int round = 0; round < rounds; ++round)
    for (size_t i = 0; i < N; ++i) {
      const double t = sides[i]();
      if (t >= 0) best[i] = std::min(best[i], t);
    }
  return best;
}

// Runs the sides in turn as best_of does and keeps every block: each
// side's seconds per round (negative for a block that failed).
template <size_t N>
std::array<std::vector<double>, N> blocks_of(int rounds, const std::array<std::function<double()>, N>& sides) {
  std::array<std::vector<double>, N> all;
  for (int round = 0; round < rounds; ++round)
    for (size_t i = 0; i < N; ++i) all[i].push_back(sides[i]());
  return all;
}

// The median of the figures (the upper one of an even count); NaN for none.
inline double median_of(std::vector<double> v) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The counters every ratio reports: the ratio, the baseline's figure (in
// the unit its name gives), the goal and the load of the run.
inline void report(benchmark::State& state, double ratio, const char* baseline_name, double baseline,
                   double goal) {
  state.counters["ratio"] = ratio;
  state.counters[baseline_name] = baseline;
  state.counters["goal"] = goal;
  state.counters["load"] = load_average();
}

}  // namespace benchblocks
