// bench-libs: base
// The base library's hot paths: trace calls, tree maps and string appends.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "base/compare.h"
#include "base/profiler.h"
#include "base/string.h"
#include "base/trace_log.h"
#include "base/tree.h"
#include "bench_blocks.h"
#include "bench_root.h"

namespace {

const bench_root* g_root = nullptr;

std::string bench_log_path() { return g_root->path() + "/bench.log"; }

// A function of the trace call's shape that does nothing, kept out of the
// optimizer's sight: the least a call costs.
__attribute__((noipa)) void empty_call(const char*, const char*, ...) {}

// Files and debugger off: the call must cost one test of the flags. Timed
// in blocks alternating with blocks of as many calls of an empty function
// of the same shape, the best block of each counting: "ratio" is the trace
// call's time over the empty call's (at most 2).
void BM_TraceDisabled(benchmark::State& state) {
  constexpr int kCalls = 1 << 20, kRounds = 15;
  trace_log::set_flags(0);
  int i = 0;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {[&] {
                                               return benchblocks::seconds_of([&] {
                                                 for (int n = 0; n < kCalls; ++n)
                                                   trace_log::write(nullptr, "line %d of %s", ++i, "text");
                                               });
                                             },
                                             [&] {
                                               return benchblocks::seconds_of([&] {
                                                 for (int n = 0; n < kCalls; ++n) empty_call(nullptr, "line %d of %s", ++i, "text");
                                               });
                                             }});
    state.SetIterationTime(best[0] / kCalls);
  }
  benchblocks::report(state, best[0] / best[1], "empty_call_ns", best[1] / kCalls * 1e9, 2);
}
BENCHMARK(BM_TraceDisabled)->Iterations(1)->UseManualTime()->Unit(benchmark::kNanosecond);

// One line to a file, opened and closed for each piece, from several threads
// at once (the writers take turns).
void BM_TraceFileLine(benchmark::State& state) {
  if (state.thread_index() == 0) {
    trace_log::set_flags(trace_log::flag_files | trace_log::flag_short_time);
    std::filesystem::remove(bench_log_path());
  }
  std::string path = bench_log_path();
  int i = 0;
  for (auto _ : state) trace_log::write(path.c_str(), "thread %d line %d", state.thread_index(), ++i);
  if (state.thread_index() == 0) std::filesystem::remove(path);
}
BENCHMARK(BM_TraceFileLine)->Threads(1)->Threads(8)->UseRealTime();

// A profile point passed by several threads at once, as the log's writer and
// its server thread do: each thread counts into its own tally.
void BM_ProfileScope(benchmark::State& state) {
  static profile_counter counter("bench profile scope");
  for (auto _ : state) {
    profile_scope scope(counter);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProfileScope)->Threads(1)->Threads(4)->UseRealTime();

constexpr LONG key_count = 1000000;

// Spreads consecutive numbers over the key space.
LONG key_of(LONG i) { return static_cast<LONG>(static_cast<uint32_t>(i) * 2654435761u); }

void BM_ListMapInsert(benchmark::State& state) {
  for (auto _ : state) {
    _list_map_t<LONG, LONG, cmp_long> tree;
    for (LONG i = 0; i < key_count; ++i) tree.insert(i, key_of(i));
    benchmark::DoNotOptimize(tree.count);
  }
  state.SetItemsProcessed(state.iterations() * key_count);
}
BENCHMARK(BM_ListMapInsert)->Unit(benchmark::kMillisecond);

using long_tree = _list_map_t<LONG, LONG, cmp_long>;

long_tree* build_tree() {
  auto* t = new long_tree();
  for (LONG i = 0; i < key_count; ++i) t->insert(i, key_of(i));
  return t;
}

// Built before any benchmark runs, on a fresh heap. A tree rebuilt from the
// nodes of a freed one lies scattered over reused pages, and the figure
// would measure the allocator's history (see the "rebuilt" variant).
long_tree* fresh_tree = build_tree();

void find_all(benchmark::State& state, const long_tree& tree) {
  for (auto _ : state) {
    LONG found = 0;
    for (LONG i = 0; i < key_count; ++i) found += tree.find(key_of(i)) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * key_count);
}

void BM_ListMapFind(benchmark::State& state) { find_all(state, *fresh_tree); }
BENCHMARK(BM_ListMapFind)->Unit(benchmark::kMillisecond);

void BM_ListMapFindRebuilt(benchmark::State& state) {
  static long_tree* rebuilt = [] {
    delete build_tree();
    return build_tree();
  }();
  find_all(state, *rebuilt);
}
BENCHMARK(BM_ListMapFindRebuilt)->Unit(benchmark::kMillisecond);

// A 32 KB text built by appends of range(0) bytes each.
void BM_StringAppend32K(benchmark::State& state) {
  std::string piece(static_cast<size_t>(state.range(0)), 'x');
  const int pieces = 32 * 1024 / static_cast<int>(piece.size());
  for (auto _ : state) {
    _string text;
    for (int i = 0; i < pieces; ++i) text.append(piece.c_str(), static_cast<int32_t>(piece.size()));
    benchmark::DoNotOptimize(text.data);
  }
}
BENCHMARK(BM_StringAppend32K)->Arg(1)->Arg(16)->Arg(256);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_root = &root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

