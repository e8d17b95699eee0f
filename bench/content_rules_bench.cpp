// bench-libs: contentguard_model
// The active-content rule push: apply_rules with 10,000 site entries into a
// sink that counts bytes, against a baseline that builds the same records
// from a prepared array of the same names and states in name order and
// hands each to the same sink through the same call, the lock taken once
// (≤ 2×). Each side is the fastest of fifteen rounds; "ratio" is apply_rules'
// time over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bench_root.h"
#include "site_rules.h"

namespace {

constexpr int kSites = 10000;
constexpr int kRounds = 15;

template <class F>
double seconds_of(F&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct counting_sink : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int, int, const void* data, uint32_t length, int, int, int) override {
    bytes += length;
    last = static_cast<const uint8_t*>(data)[length - 1];
    return 1;
  }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
  uint64_t bytes = 0;
  uint8_t last = 0;
};

// One site as the baseline holds it.
struct prepared_site {
  std::string name;
  int states[kItemCount];
};

// The bits of a state, as plainly as the record needs them.
uint32_t plain_bits(const int* states, const int* fallback) {
  static const uint32_t block[kItemCount] = {0x2, 0x10, 0x40, 0x08000000, 0x20, 0x00200000, 0x00400000,
                                             0x00100000, 0x4, 0x8, 0x100, 0, 0x80};
  static const uint32_t prompt[kItemCount] = {0x400, 0x2000, 0x8000, 0x10000000, 0x4000, 0, 0,
                                              0, 0x800, 0x1000, 0x20000, 0, 0x10000};
  uint32_t bits = 0;
  for (int i = 0; i < kItemCount; ++i) {
    const int s = states[i] == 0 && fallback ? fallback[i] : states[i];
    if (s == 2) bits |= block[i];
    else if (s == 1) bits |= prompt[i];
    else if (s == 4 && i == 6) bits |= 0x00800000;
  }
  return bits;
}

void BM_ApplyRules(benchmark::State& state) {
  site_settings settings;
  std::vector<prepared_site> prepared;
  settings.web.set_state(content_item::javascript, item_state::block);
  settings.web.set_state(content_item::cookies, item_state::prompt);
  for (int i = 0; i < kSites; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "www.site%05d.example.com", (i * 7919) % kSites);
    host_config* site = settings.sites.add_site(name);
    site->set_state(i % kItemCount, item_state::block);
    site->set_state((i + 5) % kItemCount, item_state::permit);
  }
  for (host_list::node* at = settings.sites.first(); at; at = host_list::next(at)) {
    prepared_site p;
    p.name = at->value->get_name();
    for (int i = 0; i < kItemCount; ++i) p.states[i] = at->value->get_state(i);
    prepared.push_back(std::move(p));
  }
  int web_states[kItemCount], mail_states[kItemCount];
  for (int i = 0; i < kItemCount; ++i) {
    web_states[i] = settings.web.get_state(i);
    mail_states[i] = settings.mail.get_state(i);
  }
  counting_sink pushed, built;
  std::mutex baseline_lock;
  double apply_seconds = 1e30, baseline_seconds = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      pushed.bytes = 0;
      apply_seconds = std::min(apply_seconds, seconds_of([&] { settings.apply_rules(&pushed); }));
      built.bytes = 0;
      baseline_seconds = std::min(baseline_seconds, seconds_of([&] {
        std::lock_guard held(baseline_lock);
        host_rule_record record;
        record.mask = kContentRuleMask;
        auto send = [&](const char* name, size_t length, uint32_t bits) {
          record.bits = bits;
          std::memcpy(record.pattern, name, length + 1);
          built.send_record(6, 22, &record, static_cast<uint32_t>(length + 9), 0, 0, 0);
        };
        send("*", 1, plain_bits(web_states, nullptr));
        send("@mail", 5, plain_bits(mail_states, nullptr));
        for (const prepared_site& p : prepared) send(p.name.c_str(), p.name.size(), plain_bits(p.states, web_states));
      }));
    }
    state.SetIterationTime(apply_seconds);
  }
  if (pushed.bytes != built.bytes) state.SkipWithError("the two sides sent different records");
  state.counters["bytes"] = static_cast<double>(pushed.bytes);
  state.counters["us_per_site"] = apply_seconds * 1e6 / kSites;
  state.counters["baseline_us"] = baseline_seconds * 1e6 / kSites;
  state.counters["ratio"] = apply_seconds / baseline_seconds;
  state.counters["limit"] = 2.0;
}
BENCHMARK(BM_ApplyRules)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
