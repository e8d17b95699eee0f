// Module start-up: LoadLibraryA and FreeLibrary of the logging engine's
// module against a bare dlopen and dlclose of the same file, in one run.
#include <benchmark/benchmark.h>

#include "bench_root.h"

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <windows.h>

namespace {

std::string g_module;  // the module's file, next to the other deliverables
double dlopen_ns = 0;  // of this run, once the baseline ran

// The baseline: the dynamic linker alone, constructors included.
void DlopenModule(benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    void* h = dlopen(g_module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return state.SkipWithError(dlerror());
    dlclose(h);
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0) dlopen_ns = ns / static_cast<double>(state.iterations());
}
BENCHMARK(DlopenModule)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The module as the product loads it: search, DllMain and its start-up.
void LoadLibraryModule(benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    HMODULE h = LoadLibraryA(g_module.c_str());
    if (!h) return state.SkipWithError("LoadLibraryA failed");
    FreeLibrary(h);
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0 && dlopen_ns > 0)
    state.counters["ratio"] = ns / static_cast<double>(state.iterations()) / dlopen_ns;
}
BENCHMARK(LoadLibraryModule)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  g_module = (std::filesystem::path(self).parent_path().parent_path() / "out" / "hb_data.dll").string();
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
