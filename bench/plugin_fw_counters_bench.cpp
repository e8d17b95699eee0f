// bench-libs: plugin_fw
// The statistics pane's counters: 10,000 increment_counter calls (each
// writes the day and the week count) against 20,000 RegSetValueExA of a
// DWORD on a key kept open, the registry work the increments cannot avoid
// (≤ 1.3×). Each side is the fastest of three rounds; "ratio" is the
// counters' time over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <windows.h>

#include "bench_root.h"
#include "plugin_fw/stat/stat_view.h"

namespace {

constexpr int kIncrements = 10000;
constexpr int kRounds = 3;

template <class F>
double seconds_of(F&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct bench_view : stat_view {
  harbelt_core* get_host() override { return nullptr; }
};

void BM_IncrementCounter(benchmark::State& state) {
  bench_view view;
  view.log_node = "BenchCounters";
  view.add_counter(1, "Blocked");
  view.load_counters();
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE,
                    "Software\\Quellor\\Harbelt Firewall\\Counters\\BenchBaseline",
                    &key) != ERROR_SUCCESS) {
    state.SkipWithError("the baseline's key could not be made");
    return;
  }
  double counter_seconds = 1e30, registry_seconds = 1e30;
  for (auto _ : state) {
    // Rounds alternate, so a change in the machine's load reaches both sides.
    for (int round = 0; round < kRounds; ++round) {
      counter_seconds = std::min(counter_seconds, seconds_of([&] {
                                   for (int i = 0; i < kIncrements; ++i)
                                     view.increment_counter(1, 1);
                                 }));
      registry_seconds =
          std::min(registry_seconds, seconds_of([&] {
                     for (DWORD i = 0; i < 2 * kIncrements; ++i)
                       RegSetValueExA(key, (i & 1) ? "Counter1Week" : "Counter1Day", 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&i), sizeof i);
                   }));
    }
    state.SetIterationTime(counter_seconds);
  }
  RegCloseKey(key);
  state.counters["us_per_increment"] = counter_seconds * 1e6 / kIncrements;
  state.counters["baseline_us"] = registry_seconds * 1e6 / kIncrements;
  state.counters["ratio"] = counter_seconds / registry_seconds;
  state.counters["limit"] = 1.3;
}
BENCHMARK(BM_IncrementCounter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
