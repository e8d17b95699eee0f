// bench-libs: contentguard_model
// The active-content settings file: load_settings_ini of a "host_list" of
// 10,000 sites, against a baseline that reads the same section with
// one GetPrivateProfileSectionA (into a buffer the size of the file) and makes
// the one "Web"/"Enabled" read the load makes (≤ 3×). Each side is the
// fastest of five rounds; "ratio" is the load's time over the baseline's.
// A third side does the least a load must do with what it reads, plainly:
// the same two reads, each line split into its name and code, and the sites
// put in name order ignoring case. "required_ratio" is its time over the
// baseline's, "ratio_to_required" the load's over its own.
#include <benchmark/benchmark.h>

#include <hb_testing.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "settings_ini.h"

namespace {

constexpr int kSites = 10000;
constexpr int kRounds = 5;

// The plain form of what a load must do with the section: every site and
// its code, in name order.
size_t required_work(const char* path, size_t file_size) {
  char enabled[16] = {};
  GetPrivateProfileStringA("Web", "Enabled", "", enabled, sizeof enabled, path);
  std::vector<char> buffer(file_size + 2);
  GetPrivateProfileSectionA("host_list", buffer.data(), static_cast<DWORD>(buffer.size()), path);
  std::vector<std::pair<std::string, std::string>> sites;
  for (const char* line = buffer.data(); *line; line += std::strlen(line) + 1) {
    const char* equals = std::strchr(line, '=');
    if (!equals || *line == '_') continue;
    sites.emplace_back(std::string(line, equals), std::string(equals + 1));
  }
  std::sort(sites.begin(), sites.end(),
            [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
  return sites.size();
}

double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadIni(benchmark::State& state) {
  trace_log::set_flags(0);
  const std::string path = std::string(HbRootPath()) + "/harbelt.ini";
  {
    std::ofstream out(path);
    out << "[host_list]\n";
    for (int i = 0; i < kSites; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "www.site%05d.example.com=%s\n", (i * 7919) % kSites,
                    i % 2 ? "0000000030000" : "3000000010000");
      out << line;
    }
    out << "_default=1311111121111\n_mailnews=1111111111111\n_new_site_flag=no\n"
           "_enable_www_filtering=yes\n_enable_mail_filtering=yes\n";
  }
  const size_t file_size = std::filesystem::file_size(path);
  double load_seconds = 1e30, baseline_seconds = 1e30, required_seconds = 1e30;
  int sites = 0;
  size_t required_sites = 0;
  size_t read_bytes = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      site_settings settings;
      bool converted = false;
      load_seconds = std::min(load_seconds, seconds_of([&] { load_settings_ini(settings, path.c_str(), converted); }));
      sites = settings.sites.count();
      baseline_seconds = std::min(baseline_seconds, seconds_of([&] {
        char enabled[16] = {};
        GetPrivateProfileStringA("Web", "Enabled", "", enabled, sizeof enabled, path.c_str());
        std::vector<char> buffer(file_size + 2);
        read_bytes = GetPrivateProfileSectionA("host_list", buffer.data(), static_cast<DWORD>(buffer.size()),
                                               path.c_str());
      }));
      required_seconds =
          std::min(required_seconds, seconds_of([&] { required_sites = required_work(path.c_str(), file_size); }));
    }
    state.SetIterationTime(load_seconds);
  }
  if (sites != kSites || required_sites != static_cast<size_t>(kSites))
    state.SkipWithError("a side did not take every site");
  state.counters["sites"] = sites;
  state.counters["section_bytes"] = static_cast<double>(read_bytes);
  state.counters["load_ms"] = load_seconds * 1e3;
  state.counters["baseline_ms"] = baseline_seconds * 1e3;
  state.counters["ratio"] = load_seconds / baseline_seconds;
  state.counters["required_ms"] = required_seconds * 1e3;
  state.counters["required_ratio"] = required_seconds / baseline_seconds;
  state.counters["ratio_to_required"] = load_seconds / required_seconds;
  state.counters["limit"] = 3.0;
}
BENCHMARK(BM_LoadIni)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides take a buffer the size of the file; whether the allocator
  // maps it afresh (page faults each round) would otherwise depend on what
  // the other side freed before, not on the work measured.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
