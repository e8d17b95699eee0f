// bench-libs: logview_columns
// hb_log's column filters, each against a baseline timed in the same run:
// - get_list of a saved list of 2,000 elements, against one pass that
//   splits the same text into its values (≤ 5×);
// - the condition of a string filter with 10,000 values, against
//   concatenating the same pieces into one text (≤ 3×).
// Each side is the fastest of five rounds. "ratio" is the filter's time
// over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "logview_engine.h"
#include "filters/filter_field_info.h"
#include "filters/list_filters.h"
#include "filters/property_bag.h"
#include "module/log_testing.h"

namespace {

constexpr int kListElements = 2000;
constexpr int kListReads = 20;
constexpr int kSqlValues = 10000;
constexpr int kSqlBuilds = 20;
constexpr int kRounds = 5;

using clock_type = std::chrono::steady_clock;

double fastest_of(const std::function<void()>& work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = clock_type::now();
    work();
    best = std::min(best, std::chrono::duration<double>(clock_type::now() - start).count());
  }
  return best;
}

std::string element(int i) {
  return "C:\\Program Files\\Vendor\\program" + std::to_string(i) + ".exe";
}

void BM_GetList(benchmark::State& state) {
  property_bag bag;
  bag.put_int("Enable", 1);
  std::vector<_string> values;
  for (int i = 0; i < kListElements; ++i) values.emplace_back(element(i).c_str());
  bag.put_list("Values", values);
  const std::string text = bag.c_str();
  size_t read = 0, split = 0;
  for (auto _ : state) {
    const double list_seconds = fastest_of([&] {
      for (int r = 0; r < kListReads; ++r) {
        std::vector<_string> out;
        bag.get_list("Values", out);
        read += out.size();
      }
    });
    // The baseline: every value between ":=" and "}" in one pass.
    const double split_seconds = fastest_of([&] {
      for (int r = 0; r < kListReads; ++r) {
        std::vector<_string> out;
        for (size_t at = text.find(":="); at != std::string::npos; at = text.find(":=", at)) {
          const size_t end = text.find('}', at);
          out.emplace_back(text.substr(at + 2, end - at - 2).c_str());
          at = end;
        }
        split += out.size();
      }
    });
    state.SetIterationTime(list_seconds);
    state.counters["ratio"] = list_seconds / split_seconds;
  }
  state.counters["limit"] = 5.0;
  benchmark::DoNotOptimize(read + split);
}

void BM_BuildSql(benchmark::State& state) {
  filter_field_info field;
  field.set_column("fld_30043_9");
  string_filter filter(&field);
  std::vector<std::string> pieces;
  for (int i = 0; i < kSqlValues; ++i) {
    filter.values.emplace_back(element(i).c_str());
    pieces.push_back(element(i));
  }
  size_t built = 0, joined = 0;
  for (auto _ : state) {
    const double filter_seconds = fastest_of([&] {
      for (int r = 0; r < kSqlBuilds; ++r) built += filter.build_sql().length();
    });
    // The baseline: the same pieces appended to one text, nothing quoted.
    const double join_seconds = fastest_of([&] {
      for (int r = 0; r < kSqlBuilds; ++r) {
        std::string out;
        for (const std::string& piece : pieces) {
          if (!out.empty()) out += " or ";
          out += "fld_30043_9='";
          out += piece;
          out += "'";
        }
        joined += out.size();
      }
    });
    state.SetIterationTime(filter_seconds);
    state.counters["ratio"] = filter_seconds / join_seconds;
  }
  state.counters["limit"] = 3.0;
  benchmark::DoNotOptimize(built + joined);
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  const std::string folder = logbench::module_folder(root, "logview_filters");
  BENCHMARK(BM_GetList)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_BuildSql)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
