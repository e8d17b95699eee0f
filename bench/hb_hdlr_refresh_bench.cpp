// bench-libs: hb_hdlr_core
// The plug-in manager's tick with 100 bars on 100 hosts that have site
// entries and nothing changed (nothing is sent), against a plain loop
// making the same service calls (the banner blocker's three flags and the
// active-content flag once, the default configuration's 13 states, each
// bar's site entry and its 13 states) and comparing the answers with 100
// stored records (≤ 2×). The services keep their settings in memory. Each
// side is the fastest of fifteen rounds of 100 ticks; "ratio" is the tick's
// time over the loop's, "limit" the most it may be. Trace output is off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "bench_root.h"
#include "plugin_states.h"
#include "transfer_wnd.h"

namespace {

constexpr int kBars = 100;
constexpr int kTicks = 100;
constexpr int kRounds = 15;
using states13 = std::array<int, 13>;

class memory_ac : public active_content_int2 {
 public:
  void reset_to_defaults() override {}
  bool set_flag(int on) override { return flag = on != 0; }
  void set_legacy_states(const char*, const int[6]) override {}
  bool get_flag() override { return flag; }
  void* get_first_host() override { return nullptr; }
  void* get_next_host(void*) override { return nullptr; }
  bool get_host_name(void*, char*, int) override { return false; }
  void* find_or_create_host_config(const char* host, bool create) override {
    auto it = sites.find(host);
    if (it == sites.end()) {
      if (!create) return nullptr;
      it = sites.emplace(host, states13{}).first;
    }
    return &it->second;
  }
  bool remove_host(void*) override { return false; }
  int get_item_state(void* position, int item) override {
    return (position ? *static_cast<states13*>(position) : defaults)[item];
  }
  bool set_item_state(void*, int, int) override { return true; }
  bool open_properties(HWND) override { return true; }
  bool open_site_dialog(HWND, void*) override { return true; }
  bool open_host_list(HWND) override { return true; }
  int commit() override { return 1; }
  void set_storage_load(int) override {}

  bool flag = true;
  states13 defaults{3, 2, 3, 3, 3, 1, 3, 3, 4, 3, 2, 3, 3};
  std::map<std::string, states13> sites;
};

class memory_ads : public ads_service {
 public:
  bool get_ad_block() override { return true; }
  bool get_string_block() override { return false; }
  bool get_size_block() override { return true; }
  void set_ad_block(bool) override {}
  void set_string_block(bool) override {}
  void set_size_block(bool) override {}
  void commit() override {}
  void open_dialog(HWND) override {}
  void open_sizes_dialog(HWND) override {}
  void open_trusted_sites_dialog(HWND) override {}
  void add_trusted_server(const char*) override {}
};

template <class F>
double seconds_of(F&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string host_of(int i) { return "www.site" + std::to_string(i) + ".example"; }

void BM_RefreshTick(benchmark::State& state) {
  memory_ac ac;
  memory_ads ads;
  plugin_states states;
  // The server without bars: what a tick would push reaches nobody.
  transfer_wnd server(&states, "bench_iep_shared_mem", "bench_nsp_shared_mem");
  states.set_server(&server);
  states.set_active_content(&ac, true);
  states.set_ads(&ads, true);
  std::vector<std::string> hosts;
  for (int i = 0; i < kBars; ++i) {
    hosts.push_back(host_of(i));
    states13& site = *static_cast<states13*>(ac.find_or_create_host_config(hosts.back().c_str(), true));
    for (int item = 0; item < 13; ++item) site[item] = (i + item) % 5;
    states.set_active_host(reinterpret_cast<HWND>(static_cast<uintptr_t>(i + 1)), hosts.back().c_str());
  }
  states.refresh_states();  // settles the records: the ticks measured find nothing changed
  // The plain side's 100 stored records and flags.
  std::vector<std::array<uint32_t, 13>> stored(kBars);
  for (int i = 0; i < kBars; ++i) std::memcpy(stored[i].data(), states.records()[i].states, sizeof stored[i]);
  uint32_t flags[4] = {1, 1, 1, 0};
  uint32_t defaults[13];
  for (int item = 0; item < 13; ++item) defaults[item] = static_cast<uint32_t>(ac.defaults[item]);

  double tick_seconds = 1e30, plain_seconds = 1e30;
  int differences = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      tick_seconds = std::min(tick_seconds, seconds_of([&] {
        for (int t = 0; t < kTicks; ++t) states.refresh_states();
      }));
      plain_seconds = std::min(plain_seconds, seconds_of([&] {
        for (int t = 0; t < kTicks; ++t) {
          differences += flags[0] != (ads.get_ad_block() ? 1u : 0u);
          differences += flags[3] != (ads.get_string_block() ? 1u : 0u);
          differences += flags[2] != (ads.get_size_block() ? 1u : 0u);
          differences += flags[1] != (ac.get_flag() ? 1u : 0u);
          for (int item = 0; item < 13; ++item)
            differences += defaults[item] != static_cast<uint32_t>(ac.get_item_state(nullptr, item));
          for (int i = kBars - 1; i >= 0; --i) {
            void* entry = ac.find_or_create_host_config(hosts[i].c_str(), false);
            for (int item = 0; item < 13; ++item) {
              const int s = ac.get_item_state(entry, item);
              differences += stored[i][item] != static_cast<uint32_t>(s == 0 ? defaults[item] : s);
            }
          }
        }
      }));
    }
    state.SetIterationTime(tick_seconds);
  }
  if (differences != 0 || !states.clients_to_update.empty() || states.update_all)
    state.SkipWithError("the tick found a change");
  state.counters["us_per_tick"] = tick_seconds * 1e6 / kTicks;
  state.counters["baseline_us"] = plain_seconds * 1e6 / kTicks;
  state.counters["ratio"] = tick_seconds / plain_seconds;
  state.counters["limit"] = 2.0;
}
BENCHMARK(BM_RefreshTick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  trace_log::set_flags(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
