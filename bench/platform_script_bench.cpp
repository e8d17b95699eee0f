// bench-libs: hb_script
// The script engine's loop: (a) a million turns adding to a Long and
// appending every thousandth value to a string, against the same script
// with a hundred thousand turns (linear time: ratio <= 12); (b) the million
// turns against a C++ loop doing the same on VARIANTs with the platform's
// functions, VariantChangeType per operand and a new BSTR per append
// (ratio <= 10).
#include <benchmark/benchmark.h>

#include <hbscript/engine.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "bench_blocks.h"
#include "bench_root.h"

namespace {

constexpr int kRounds = 7;

std::u16string loop_script(int turns) {
  std::string t = "total = 0: s = \"\"\nFor i = 1 To " + std::to_string(turns) +
                  "\n  total = total + i\n  If i Mod 1000 = 0 Then s = s & i\nNext\n";
  return std::u16string(t.begin(), t.end());
}

// Seconds the script took, negative when it failed.
double run_script(const std::u16string& text) {
  hb::script::engine engine;
  hb::script::script_error error;
  auto program = engine.compile(text, 0, error);
  if (!program) return -1;
  bool ok = true;
  double seconds = benchblocks::seconds_of([&] { ok = engine.run(program, error); });
  return ok ? seconds : -1;
}

// The same work on VARIANTs: every operand changed to the kind the
// operation needs, every append a new BSTR.
double run_variants(int turns) {
  return benchblocks::seconds_of([&] {
    VARIANT total, i, a, b;
    VariantInit(&total);
    total.vt = VT_I4;
    total.lVal = 0;
    BSTR s = SysAllocString(u"");
    for (int n = 1; n <= turns; ++n) {
      VariantInit(&i);
      i.vt = VT_I4;
      i.lVal = n;
      VariantChangeType(&a, &total, 0, VT_R8);
      VariantChangeType(&b, &i, 0, VT_R8);
      total.vt = VT_R8;
      total.dblVal = a.dblVal + b.dblVal;
      VariantChangeType(&a, &i, 0, VT_I4);
      VARIANT thousand;
      thousand.vt = VT_I4;
      thousand.lVal = 1000;
      VariantChangeType(&b, &thousand, 0, VT_I4);
      if (a.lVal % b.lVal != 0) continue;
      VARIANT text;
      VariantChangeType(&text, &i, 0, VT_BSTR);
      UINT old_len = SysStringLen(s), add = SysStringLen(text.bstrVal);
      BSTR joined = SysAllocStringLen(nullptr, old_len + add);
      std::memcpy(joined, s, old_len * sizeof(OLECHAR));
      std::memcpy(joined + old_len, text.bstrVal, add * sizeof(OLECHAR));
      SysFreeString(s);
      s = joined;
      VariantClear(&text);
    }
    benchmark::DoNotOptimize(total.dblVal);
    SysFreeString(s);
  });
}

void BM_ScriptLoopLinear(benchmark::State& state) {
  const std::u16string big = loop_script(1000000), small = loop_script(100000);
  // Ten small runs make a block as long as one big run, so that both sides
  // meet the same contention; the side's figure is one small run.
  auto ten_small = [&] {
    double total = 0;
    for (int i = 0; i < 10; ++i) {
      double t = run_script(small);
      if (t < 0) return -1.0;
      total += t;
    }
    return total / 10;
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {[&] { return run_script(big); }, ten_small});
    state.SetIterationTime(best[0]);
  }
  if (best[0] <= 0 || best[1] <= 0) return state.SkipWithError("the script failed");
  benchblocks::report(state, best[0] / best[1], "small_script_ms", best[1] * 1e3, 12);
}
BENCHMARK(BM_ScriptLoopLinear)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScriptLoopAgainstVariants(benchmark::State& state) {
  const std::u16string big = loop_script(1000000);
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {[&] { return run_script(big); }, [&] { return run_variants(1000000); }});
    state.SetIterationTime(best[0]);
  }
  if (best[0] <= 0) return state.SkipWithError("the script failed");
  benchblocks::report(state, best[0] / best[1], "variant_loop_ms", best[1] * 1e3, 10);
}
BENCHMARK(BM_ScriptLoopAgainstVariants)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;  // the VARIANT functions run in a machine root of their own
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
