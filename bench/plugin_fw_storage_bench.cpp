// bench-libs: plugin_fw
// The in-memory settings storage: enumerating the values of one name (the
// handle checks must keep it linear) and writing and reading many names,
// against a std::map with case-folded keys doing the same.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_root.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

// All values of "Port" with a cursor from -1; reported per value.
void BM_EnumerateValuesOfOneName(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  rule_storage_mem storage;
  for (int i = 0; i < count; ++i) storage.set_value("Port", nullptr, &i, sizeof i, 5);
  for (auto _ : state) {
    rule_storage::cursor position = -1;
    int value = 0;
    int seen = 0;
    while (storage.get_value("Port", nullptr, &value, sizeof value, nullptr, 4, &position)) ++seen;
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EnumerateValuesOfOneName)->Arg(1000)->Arg(10000);

std::vector<std::string> distinct_names(int count) {
  std::vector<std::string> names;
  names.reserve(count);
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "Value%07d", i * 7919 % count);
    names.emplace_back(name);
  }
  return names;
}

constexpr int pair_count = 100000;

// One set_value and one get_value per name, on a fresh storage each time.
void BM_StorageSetGetPairs(benchmark::State& state) {
  const auto names = distinct_names(pair_count);
  for (auto _ : state) {
    rule_storage_mem storage;
    int got = 0;
    for (int i = 0; i < pair_count; ++i) {
      storage.set_value(names[i].c_str(), nullptr, &i, sizeof i, 512);
      storage.get_value(names[i].c_str(), nullptr, &got, sizeof got, nullptr, 256, nullptr);
    }
    benchmark::DoNotOptimize(got);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(BM_StorageSetGetPairs)->Unit(benchmark::kMillisecond)->Iterations(8);

// The baseline: the same pairs in a std::map keyed by the folded name.
void BM_FoldedMapSetGetPairs(benchmark::State& state) {
  const auto names = distinct_names(pair_count);
  auto fold = [](const std::string& name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
  };
  for (auto _ : state) {
    std::map<std::string, std::vector<unsigned char>> values;
    int got = 0;
    for (int i = 0; i < pair_count; ++i) {
      auto bytes = reinterpret_cast<const unsigned char*>(&i);
      values[fold(names[i])].assign(bytes, bytes + sizeof i);
      auto found = values.find(fold(names[i]));
      std::copy(found->second.begin(), found->second.end(), reinterpret_cast<unsigned char*>(&got));
    }
    benchmark::DoNotOptimize(got);
  }
  state.SetItemsProcessed(state.iterations() * pair_count);
}
BENCHMARK(BM_FoldedMapSetGetPairs)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
