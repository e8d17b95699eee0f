// bench-libs: logview_columns
// hb_log's lookup caches, each against a baseline timed in the same run:
// - 1,000,000 address texts served from the cache over 10,000 addresses,
//   against an std::unordered_map find and copy of the same texts (≤ 3×);
// - 1,000 first look-ups of named addresses through the real engine (hb_data
//   bound as hb_log binds it), against opening the same 1,000 statements
//   directly on that engine and reading their first value (≤ 1.2×), the
//   fastest of five rounds of each.
// - 100,000 extension texts served from the cache, against an
//   std::unordered_map find and copy of the same texts (≤ 3×), the fastest
//   of five rounds of each.
// "ratio" is the cache's time over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "caches/lookup_caches.h"
#include "interfaces/lookup_tables.h"
#include "logview_engine.h"
#include "module/engine_binding.h"
#include "module/log_module.h"
#include "module/log_testing.h"

namespace {

constexpr int kHits = 1000000;
constexpr int kAddresses = 10000;
constexpr int kFirstLookups = 1000;
constexpr int kRounds = 5;

using logbench::seconds_of;

// Address i as the log stores it: 10.x.y.z, first octet first.
uint32_t address_of(int i) {
  const uint8_t b[4] = {10, static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                        static_cast<uint8_t>(i)};
  uint32_t key;
  std::memcpy(&key, b, 4);
  return key;
}

std::string g_folder;
harbelt_data2* g_engine = nullptr;

// Hits of addresses the database does not name: the dotted texts, cached
// without an engine.
void BM_AddressHits(benchmark::State& state) {
  log_test_bind_engine(nullptr);
  clear_lookup_caches();
  ip_dns_cache& cache = get_ip_dns_cache();
  std::unordered_map<uint32_t, std::string> map;
  char text[256];
  for (int i = 0; i < kAddresses; ++i) {
    cache.get_text(address_of(i), text, sizeof text, nullptr);
    map.emplace(address_of(i), text);
  }
  long failed = 0;
  double cache_seconds = 0, map_seconds = 0;
  for (auto _ : state) {
    cache_seconds = seconds_of([&] {
      for (int i = 0; i < kHits; ++i) {
        if (!cache.get_text(address_of(i % kAddresses), text, sizeof text, nullptr)) ++failed;
        benchmark::DoNotOptimize(text);
      }
    });
    map_seconds = seconds_of([&] {
      for (int i = 0; i < kHits; ++i) {
        auto it = map.find(address_of(i % kAddresses));
        if (it == map.end() || it->second.size() + 1 > sizeof text)
          ++failed;
        else
          std::memcpy(text, it->second.c_str(), it->second.size() + 1);
        benchmark::DoNotOptimize(text);
      }
    });
    state.SetIterationTime(cache_seconds);
  }
  if (failed) state.SkipWithError("a look-up failed");
  state.counters["ns_per_hit"] = cache_seconds * 1e9 / kHits;
  state.counters["baseline_ns"] = map_seconds * 1e9 / kHits;
  state.counters["ratio"] = cache_seconds / map_seconds;
  state.counters["limit"] = 3.0;
  clear_lookup_caches();
}

// The statement the address cache opens for address i.
std::string statement_of(int i) {
  const uint32_t key = address_of(i);
  return "select fld_30053_9 from dns_entries where fld_30052_8=" +
         std::to_string(static_cast<int32_t>(reverse_ip_bytes(key)));
}

// Opens a statement read-only and reads its first value, as a cache does.
bool read_directly(const std::string& statement, char* buffer, uint32_t size) {
  harbelt_log2* records = nullptr;
  if (g_engine->open_query(statement.c_str(), query_flag::read_only, &records) != 0 || !records)
    return false;
  uint32_t length = size;
  const bool read =
      records->move_first() == 0 && records->get_field_by_index(0, buffer, &length) == 0;
  records->Release();
  return read;
}

void BM_FirstLookups(benchmark::State& state) {
  log_test_bind_engine(g_engine);
  ip_dns_cache& cache = get_ip_dns_cache();
  std::vector<std::string> statements;
  for (int i = 0; i < kFirstLookups; ++i) statements.push_back(statement_of(i));
  std::vector<char> buffer(4097);
  long failed = 0;
  double cache_seconds = 0, direct_seconds = 0;
  for (auto _ : state) {
    // The same statements once beforehand, so that neither side pays for a
    // cold start; then rounds taken in turn, the fastest of each side
    // counting, so that a busy moment of the machine weighs on neither.
    for (const std::string& s : statements) read_directly(s, buffer.data(), 4096);
    cache_seconds = direct_seconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      clear_lookup_caches();
      cache_seconds =
          std::min(cache_seconds, seconds_of([&] {
                     for (int i = 0; i < kFirstLookups; ++i) {
                       uint8_t found = 0;
                       if (!cache.get_text(address_of(i), buffer.data(), 4096, &found) || !found)
                         ++failed;
                     }
                   }));
      direct_seconds = std::min(direct_seconds, seconds_of([&] {
                                  for (const std::string& s : statements)
                                    if (!read_directly(s, buffer.data(), 4096)) ++failed;
                                }));
    }
    state.SetIterationTime(cache_seconds);
  }
  if (failed) state.SkipWithError("a look-up failed");
  state.counters["us_per_lookup"] = cache_seconds * 1e6 / kFirstLookups;
  state.counters["baseline_us"] = direct_seconds * 1e6 / kFirstLookups;
  state.counters["ratio"] = cache_seconds / direct_seconds;
  state.counters["limit"] = 1.2;
  clear_lookup_caches();
}

constexpr int kExtensionHits = 100000;
constexpr int kExtensions = 100;

// Hits of extensions the registry does not know: each shows itself.
void BM_ExtensionHits(benchmark::State& state) {
  clear_lookup_caches();
  app_ext_cache& cache = get_app_ext_cache();
  std::vector<std::string> extensions;
  std::unordered_map<std::string, std::string> map;
  for (int i = 0; i < kExtensions; ++i) {
    extensions.push_back(".x" + std::to_string(i));
    map.emplace(extensions.back(), cache.get_text(extensions.back().c_str(), nullptr).c_str());
  }
  char text[256];
  long failed = 0;
  double cache_seconds = 0, map_seconds = 0;
  cache_seconds = map_seconds = 1e9;
  for (auto _ : state) {
    // Rounds taken in turn, the fastest of each side counting, so that a
    // busy moment of the machine weighs on neither.
    for (int round = 0; round < kRounds; ++round) {
      cache_seconds = std::min(
          cache_seconds, seconds_of([&] {
            for (int i = 0; i < kExtensionHits; ++i) {
              HICON icon = nullptr;
              const _string shown = cache.get_text(extensions[i % kExtensions].c_str(), &icon);
              if (shown.empty()) ++failed;
              std::memcpy(text, shown.c_str(), static_cast<size_t>(shown.length()) + 1);
              benchmark::DoNotOptimize(text);
            }
          }));
      map_seconds = std::min(map_seconds, seconds_of([&] {
                               for (int i = 0; i < kExtensionHits; ++i) {
                                 auto it = map.find(extensions[i % kExtensions]);
                                 if (it == map.end())
                                   ++failed;
                                 else
                                   std::memcpy(text, it->second.c_str(), it->second.size() + 1);
                                 benchmark::DoNotOptimize(text);
                               }
                             }));
    }
    state.SetIterationTime(cache_seconds);
  }
  if (failed) state.SkipWithError("a look-up failed");
  state.counters["ns_per_hit"] = cache_seconds * 1e9 / kExtensionHits;
  state.counters["baseline_ns"] = map_seconds * 1e9 / kExtensionHits;
  state.counters["ratio"] = cache_seconds / map_seconds;
  state.counters["limit"] = 3.0;
  clear_lookup_caches();
}

// hb_data.dll beside the module, bound and opened as hb_log does it, with
// "dns_entries" naming the first 1,000 addresses.
bool set_up_engine() {
  g_engine = logbench::bind_engine(g_folder);
  if (!g_engine) return false;
  if (!logbench::create_table(g_engine, dns_table::name,
                              {{"Address", dns_table::address_field, dns_table::address_type},
                               {"Host", dns_table::host_field, dns_table::host_type}}))
    return false;
  std::vector<logbench::record_fields> records;
  for (int i = 0; i < kFirstLookups; ++i) {
    const uint32_t key = address_of(i);
    records.push_back(
        {{dns_table::address_field, std::string(reinterpret_cast<const char*>(&key), 4)},
         {dns_table::host_field, "host" + std::to_string(i) + ".example"}});
  }
  return logbench::add_records(g_engine, dns_table::name, records);
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_caches");
  if (!set_up_engine()) {
    std::fprintf(stderr, "the engine could not be set up\n");
    return 1;
  }
  BENCHMARK(BM_AddressHits)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_ExtensionHits)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_FirstLookups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  log_test_bind_engine(nullptr);
  release_log_database(g_engine);
  unbind_data_engine();
  return 0;
}
