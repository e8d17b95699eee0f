// bench-libs: dnsstore_cache harbelt_dns_driver
// The DNS record cache in process with a counting rule service, three ratios in one run, each
// side timed in alternating blocks with the best block kept:
// - a new record with the count limit on and the cache full at 100,000 records, against the same at
//   100: each removes one tail entry, sends one removal and logs one event (≤ 2×);
// - save_cache of 100,000 records, against writing the same bytes with one WriteFile into a
//   temporary file renamed over the old one (≤ 3×);
// - the reload of that file (the driver answers nothing), against reading the same bytes with
//   ReadFile and making the same 100,000 send_record calls (≤ 3×).
// The file sides write and rename in the benchmark's root: on a disk file system the write-back
// the renames start makes both sides vary from block to block; a root on a memory file system
// (TMPDIR=/dev/shm) holds them steady.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "../plugins/dns/tests/dns_cache_fixture.h"
#include "bench_blocks.h"
#include "bench_root.h"

namespace {

constexpr int kRecords = 100000;

// A new-record message with its data and parsed record, as the host hands
// it over.
struct new_record_message {
  new_record_message(uint32_t id, const std::string& host) : host(host) {
    raw = dns_driver_double::raw_name_record(host, {id});
    data.assign(dns_message_data::raw, 0);
    std::memcpy(data.data(), &id, 4);
    data.insert(data.end(), raw.begin(), raw.end());
    parsed.assign(5, 0);
    auto* record = reinterpret_cast<dns_parsed_record*>(parsed.data());
    record->record_id = id;
    record->count = 1;
    const char* name = this->host.c_str();
    std::memcpy(record->tail(), &name, sizeof name);
    std::memcpy(record->tail() + dns_parsed_name_tail, &id, 4);
    header.counter = dns_counter::new_records;
    message.type = dns_message_type::new_record;
    message.header = &header;
    message.data = data.data();
    message.length = static_cast<uint32_t>(data.size());
    message.parsed = record;
  }
  std::string host;
  std::vector<unsigned char> raw, data;
  std::vector<uint64_t> parsed;
  dns_message_header header;
  dns_cache_message message;
};

std::unique_ptr<test_record_cache> quiet_cache(int32_t limit) {
  auto cache = std::make_unique<test_record_cache>();
  cache->keep_events = false;
  cache->service.keep = false;
  cache->live.MaxRecordsCount = limit;
  return cache;
}

// Fills the cache to its limit with records of ids from `first`.
void fill(test_record_cache& cache, uint32_t first) {
  for (int32_t i = 0; i < cache.live.MaxRecordsCount; ++i) {
    new_record_message m(first + static_cast<uint32_t>(i), "filler" + std::to_string(i) + ".example.com");
    cache.on_dns_message(&m.message);
  }
}

void BM_NewRecordOnAFullCache(benchmark::State& state) {
  constexpr int kPerBlock = 2000;
  auto large = quiet_cache(kRecords);
  auto small = quiet_cache(100);
  fill(*large, 1);
  fill(*small, 1);
  std::vector<std::unique_ptr<new_record_message>> messages;
  for (int i = 0; i < kPerBlock; ++i)
    messages.push_back(std::make_unique<new_record_message>(1000000 + i, "new" + std::to_string(i) + ".example.com"));
  std::array<double, 2> best{};
  for (auto _ : state) {
    auto side = [&](test_record_cache& cache) {
      return benchblocks::seconds_of([&] {
        for (auto& m : messages) cache.on_dns_message(&m->message);
      });
    };
    best = benchblocks::best_of<2>(20, {[&] { return side(*large); }, [&] { return side(*small); }});
    state.SetIterationTime(best[0]);
  }
  if (large->GetCount() != kRecords || small->GetCount() != 100 || large->service.sent == 0)
    return state.SkipWithError("the limit did not hold");
  state.counters["us_per_record"] = best[0] * 1e6 / kPerBlock;
  benchblocks::report(state, best[0] / best[1], "baseline_us_per_record", best[1] * 1e6 / kPerBlock, 2.0);
}
BENCHMARK(BM_NewRecordOnAFullCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A cache of 100,000 records, ready to be saved.
std::unique_ptr<test_record_cache> saved_cache(const std::string& path) {
  auto cache = quiet_cache(kRecords);
  cache->live.CheckExpire = 0;
  cache->cache_path = path;
  cache->driver_initialised = true;
  for (int i = 0; i < kRecords; ++i) {
    auto* entry = new dns_cache_entry;
    entry->record_id = static_cast<uint32_t>(i);
    entry->time = 46000 + i / 1000.0;
    entry->raw = dns_driver_double::raw_name_record("host" + std::to_string(i) + ".example.com", {uint32_t(i)});
    cache->AddTail(entry);
  }
  return cache;
}

bool write_whole(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string read_whole(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

void BM_SaveCache(benchmark::State& state) {
  const std::string root = std::getenv("HARBELT_ROOT");
  auto cache = saved_cache(root + "/dns.log");
  cache->save_cache();
  const std::string bytes = read_whole(root + "/dns.log");
  if (bytes.size() < 19 + kRecords * 12u) return state.SkipWithError("no cache file");
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(
        30, {[&] { return benchblocks::seconds_of([&] { cache->save_cache(); }); },
             [&] { return benchblocks::seconds_of([&] { write_whole(root + "/plain.log", bytes); }); }});
    state.SetIterationTime(best[0]);
  }
  if (read_whole(root + "/dns.log") != bytes) return state.SkipWithError("the saved bytes differ");
  state.counters["ms"] = best[0] * 1e3;
  benchblocks::report(state, best[0] / best[1], "baseline_ms", best[1] * 1e3, 3.0);
}
BENCHMARK(BM_SaveCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Reload(benchmark::State& state) {
  const std::string root = std::getenv("HARBELT_ROOT");
  const std::string path = root + "/dns.log";
  saved_cache(path)->save_cache();
  auto cache = quiet_cache(kRecords);
  cache->cache_path = path;
  counting_engine_service plain;
  plain.keep = false;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(
        10, {[&] {
               const size_t sent = cache->service.sent;
               const double t = benchblocks::seconds_of([&] { cache->on_driver_init(); });
               return cache->service.sent - sent == kRecords + 1 ? t : -1;
             },
             [&] {
               return benchblocks::seconds_of([&] {
                 const std::string bytes = read_whole(path);
                 const uint8_t start = 0;
                 plain.send_record(dns_request::category, dns_request::reload_start, &start, 1, 0, 0, 0);
                 for (size_t at = 19; at + 12 <= bytes.size();) {
                   uint32_t length;
                   std::memcpy(&length, bytes.data() + at + 8, 4);
                   plain.send_record(dns_request::category, dns_request::restore_record, bytes.data() + at + 12, length,
                                     0, 0, 0);
                   at += 12 + length;
                 }
               });
             }});
    state.SetIterationTime(best[0]);
  }
  if (plain.sent != 10u * (kRecords + 1)) return state.SkipWithError("the baseline sent another count");
  state.counters["ms"] = best[0] * 1e3;
  benchblocks::report(state, best[0] / best[1], "baseline_ms", best[1] * 1e3, 3.0);
}
BENCHMARK(BM_Reload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
