// bench-libs: hb_rc_core
// Resource lookups on a module with 2000 strings and 150 dialogs: the script
// is compiled in memory and registered as a stand-in module's area.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>
#include <hb_platform_ext.h>

#include "bench_root.h"

#include "compile.h"

namespace {

// Generates one resource script as text, compiles it in memory and times lookups by string and
// dialog id on the result. The lookup benchmarks share one registered image, built when the first
// of them asks for it and before its timed loop starts. The compiler benchmark works from its own
// copy of the text and never touches that image.
constexpr int kStrings = 2000;
constexpr int kDialogs = 150;
constexpr int kFirstDialog = 1000;

std::string script() {
  std::string s = "STRINGTABLE\nBEGIN\n";
  for (int i = 0; i < kStrings; ++i)
    s += "  " + std::to_string(i) + " \"String number " + std::to_string(i) + " of the table, of moderate length\"\n";
  s += "END\n";
  for (int d = 0; d < kDialogs; ++d) {
    s += std::to_string(kFirstDialog + d) +
         " DIALOGEX 0, 0, 220, 120\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\nCAPTION \"Dialog " +
         std::to_string(d) + "\"\nFONT 8, \"MS Shell Dlg\", 400, 0, 1\nBEGIN\n";
    // Rows are 12 units apart and 8 high, so the eighth label starts at 7 + 12 * 7 = 91 and ends
    // at 99, just above the button at 100.
    for (int c = 0; c < 8; ++c)
      s += "  LTEXT \"Label " + std::to_string(c) + "\", " + std::to_string(100 + c) + ", 7, " +
           std::to_string(7 + 12 * c) + ", 80, 8\n";
    s += "  DEFPUSHBUTTON \"OK\", 1, 108, 100, 50, 14\nEND\n";
  }
  return s;
}

// One stand-in module for the whole run.
struct Module {
  Module() {
    std::vector<uint8_t> area = hb::rc::compile_text(script(), "bench.rc", {}).area;
    size = area.size();
    // aligned_alloc wants a size that is a multiple of the alignment, so the area is rounded up to
    // whole pages after one leading page: 5000 bytes give 4096 + 8192 = 12288.
    image = static_cast<uint8_t*>(std::aligned_alloc(4096, 4096 + ((size + 4095) & ~size_t{4095})));
    std::memcpy(image + 4096, area.data(), size);
    HbRegisterResourceArea(instance(), image + 4096, static_cast<DWORD>(size));
  }
  // The handle is the address of the leading page, and the area starts 4096 bytes after it.
  HMODULE instance() const { return reinterpret_cast<HMODULE>(image); }
  uint8_t* image;
  size_t size;
};

Module& module() {
  static Module m;
  return m;
}

void BM_LoadStringA(benchmark::State& state) {
  HMODULE m = module().instance();
  char buf[256];
  UINT id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadStringA(m, id, buf, sizeof buf));
    // 7 shares no factor with 2000, so every id comes up once before any repeats; 1995 wraps to 2.
    id = (id + 7) % kStrings;
  }
}
BENCHMARK(BM_LoadStringA);

void BM_LoadStringA_Truncated(benchmark::State& state) {
  HMODULE m = module().instance();
  // Room for 15 characters and the terminator, fewer than any string in the table has.
  char buf[16];
  UINT id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadStringA(m, id, buf, sizeof buf));
    id = (id + 7) % kStrings;
  }
}
BENCHMARK(BM_LoadStringA_Truncated);

void BM_FindResourceA_Dialog(benchmark::State& state) {
  HMODULE m = module().instance();
  int d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindResourceA(m, MAKEINTRESOURCEA(kFirstDialog + d), RT_DIALOG));
    d = (d + 13) % kDialogs;
  }
}
BENCHMARK(BM_FindResourceA_Dialog);

void BM_FindLoadLockDialog(benchmark::State& state) {
  HMODULE m = module().instance();
  int d = 0;
  for (auto _ : state) {
    HRSRC r = FindResourceA(m, MAKEINTRESOURCEA(kFirstDialog + d), RT_DIALOG);
    benchmark::DoNotOptimize(LockResource(LoadResource(m, r)));
    benchmark::DoNotOptimize(SizeofResource(m, r));
    d = (d + 13) % kDialogs;
  }
}
BENCHMARK(BM_FindLoadLockDialog);

void BM_FindResourceA_Missing(benchmark::State& state) {
  HMODULE m = module().instance();
  // 999 is a string's id, but dialogs start at 1000, so the search by type fails each time.
  for (auto _ : state) benchmark::DoNotOptimize(FindResourceA(m, MAKEINTRESOURCEA(999), RT_DIALOG));
}
BENCHMARK(BM_FindResourceA_Missing);

// Build-time cost of the compiler on the same script.
void BM_CompileScript(benchmark::State& state) {
  // Built ahead of the loop, so only compiling is timed.
  std::string text = script();
  size_t bytes = 0;
  for (auto _ : state) bytes = hb::rc::compile_text(text, "bench.rc", {}).area.size();
  state.counters["area_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CompileScript)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

