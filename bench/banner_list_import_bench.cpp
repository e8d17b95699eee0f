// bench-libs: bannerguard_settings
// The banner blocker's list import: a list file of 100,000 keywords merged into a working list that
// already holds every other one of them, against a baseline that builds the same list in a plain
// std::unordered_set (the listed keywords, then each line of the same file read with fgets)
// (≤ 3×). The sides alternate in blocks, the best block of each kept; "ratio" is the import's time
// over the baseline's.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "ads_list_files.h"
#include "bench_blocks.h"
#include "bench_root.h"

namespace {

constexpr int kKeywords = 100000;
constexpr int kRounds = 5;
constexpr double kGoal = 3.0;

std::string keyword(int i) {
  char text[40];
  // Spread over the alphabet, so the file is not in the order the import sorts.
  std::snprintf(text, sizeof text, "ad%c%c-banner-%06d", 'a' + (i * 7) % 26, 'a' + (i * 13) % 26,
                i);
  return text;
}

struct import_files {
  import_files() : file(std::tmpfile()) {
    std::fputs("[AdsWords]\r\n", file);
    for (int i = 0; i < kKeywords; ++i) {
      const std::string k = keyword(i);
      std::fputs(k.c_str(), file);
      std::fputs("\r\n", file);
      if (i % 2 == 0) listed.append(k.c_str());
    }
  }
  ~import_files() { std::fclose(file); }
  std::FILE* file;
  string_list_ex listed;
};

// The same set of keywords, plainly: the listed ones, then every line of the file.
size_t baseline_import(const string_list_ex& listed, std::FILE* file) {
  std::unordered_set<std::string> set;
  for (auto* n = listed.first; n; n = n->next) set.emplace(n->data);
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    if (line[0] && line[0] != '[') set.emplace(line);
  }
  return set.size();
}

void BM_ImportKeywords(benchmark::State& state) {
  import_files f;
  string_list_ex keywords;
  unsigned_list sizes;
  size_t baseline_count = 0;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {[&] {
                                               keywords.assign(&f.listed);
                                               std::rewind(f.file);
                                               return benchblocks::seconds_of([&] {
                                                 import_ads_list(f.file, keywords, sizes);
                                               });
                                             },
                                             [&] {
                                               std::rewind(f.file);
                                               return benchblocks::seconds_of([&] {
                                                 baseline_count = baseline_import(f.listed, f.file);
                                               });
                                             }});
    state.SetIterationTime(best[0]);
  }
  if (keywords.count != kKeywords || baseline_count != static_cast<size_t>(kKeywords))
    state.SkipWithError("the two sides built different lists");
  state.counters["keywords"] = kKeywords;
  benchblocks::report(state, best[0] / best[1], "baseline_ms", best[1] * 1e3, kGoal);
}
BENCHMARK(BM_ImportKeywords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
