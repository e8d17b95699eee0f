// The install script host: 100,000 StringMakeLower calls from a script
// loop run by CInstHost in the system's engine, against a C++ loop making
// the same 100,000 Invoke calls on the host's dispatch interface (the
// DISPID resolved once, the same argument, each result freed). Ratio <= 5.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>

#include <windows.h>

#include "bench_blocks.h"
#include "update/core/error_list.h"
#include "update/script/inst_host.h"
#include "update/settings/engine_settings.h"

namespace {

constexpr int kRounds = 5;
constexpr int kCalls = 100000;

// Seconds the script's loop took, negative when it did not run.
double run_script(CInstHost& host) {
  const std::string text =
      "For i = 1 To " + std::to_string(kCalls) + "\n  s = StringMakeLower(\"Install.QIS\")\nNext\n";
  const std::u16string wide(text.begin(), text.end());
  bool ran = false;
  const double seconds = benchblocks::seconds_of([&] { ran = host.execute(wide, "bench"); });
  return ran && !has_critical_error() ? seconds : -1;
}

double run_invokes(CInstHost& host) {
  IDispatch* dispatch = host.GetIDispatch(FALSE);
  OLECHAR name[] = u"StringMakeLower";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return -1;
  BSTR argument = SysAllocString(u"Install.QIS");
  const double seconds = benchblocks::seconds_of([&] {
    for (int i = 0; i < kCalls; ++i) {
      VARIANT arg;
      VariantInit(&arg);
      arg.vt = VT_BSTR;
      arg.bstrVal = argument;
      DISPPARAMS params{&arg, nullptr, 1, 0};
      VARIANT result;
      VariantInit(&result);
      dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result,
                       nullptr, nullptr);
      benchmark::DoNotOptimize(result.bstrVal);
      VariantClear(&result);
    }
  });
  SysFreeString(argument);
  return seconds;
}

void BM_ScriptStringMakeLowerAgainstInvoke(benchmark::State& state) {
  settings().write_log = false;
  clear_errors();
  CInstHost host;
  if (!host.init_script_engine()) return state.SkipWithError("no script engine");
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(
        kRounds, {[&] { return run_script(host); }, [&] { return run_invokes(host); }});
    state.SetIterationTime(best[0]);
  }
  if (!std::isfinite(best[0]) || !std::isfinite(best[1]))
    return state.SkipWithError("the calls failed");
  benchblocks::report(state, best[0] / best[1], "invoke_loop_ms", best[1] * 1e3, 5);
}
BENCHMARK(BM_ScriptStringMakeLowerAgainstInvoke)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
