// bench-libs: hbmfc
// Automation through a dispatch map against an IDispatch written by hand:
// 100,000 Invoke calls of a method that takes a text and gives a text, each
// way doing the same conversions (the argument to the code page, the result
// to a new BSTR). The map's look-up and its argument table are what the
// ratio measures; it is printed after the results (at most 2), from each
// side's best run when the runs are repeated (--benchmark_repetitions=10).
#include <benchmark/benchmark.h>

#include "bench_root.h"

#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kCalls = 100000;

CString greet(LPCTSTR name) {
  CString text = "Hello, ";
  text += name;
  return text;
}

// The method's host, with other entries before it as a real table has.
class CGreeter : public CCmdTarget {
 public:
  CGreeter() { EnableAutomation(); }

 protected:
  long First() { return 1; }
  long Second(long a) { return a; }
  BOOL Third(LPCTSTR, BOOL b) { return b; }
  BSTR Greet(LPCTSTR name) { return greet(name).AllocSysString(); }

  DECLARE_DISPATCH_MAP()
};

BEGIN_DISPATCH_MAP(CGreeter, CCmdTarget)
DISP_FUNCTION(CGreeter, "First", First, VT_I4, VTS_NONE)
DISP_FUNCTION(CGreeter, "Second", Second, VT_I4, VTS_I4)
DISP_FUNCTION(CGreeter, "Third", Third, VT_BOOL, VTS_BSTR VTS_BOOL)
DISP_FUNCTION(CGreeter, "Greet", Greet, VT_BSTR, VTS_BSTR)
END_DISPATCH_MAP()

// The baseline: a switch on the DISPID, the count checked, the argument
// read (through a reference when there is one, converted when it is no
// text) and turned into the code page, the result made a BSTR.
class hand_dispatch final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
    return DISP_E_BADINDEX;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result,
                                   EXCEPINFO*, UINT* arg_error) override {
    switch (id) {
      case 4: {
        if (p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        const VARIANT* arg = &p->rgvarg[0];
        if (arg->vt == (VT_BYREF | VT_VARIANT)) arg = arg->pvarVal;
        VARIANT converted;
        VariantInit(&converted);
        BSTR text = arg->vt == VT_BSTR ? arg->bstrVal : nullptr;
        if (!text) {
          if (FAILED(VariantChangeType(&converted, arg, 0, VT_BSTR))) {
            if (arg_error) *arg_error = 0;
            return DISP_E_TYPEMISMATCH;
          }
          text = converted.bstrVal;
        }
        std::string name;
        int length = static_cast<int>(SysStringLen(text));
        int size =
            length ? WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
        name.resize(static_cast<size_t>(size));
        if (size) WideCharToMultiByte(CP_ACP, 0, text, length, name.data(), size, nullptr, nullptr);
        VariantClear(&converted);
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = greet(name.c_str()).AllocSysString();
        return S_OK;
      }
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }
};

void run(benchmark::State& state, IDispatch* target, DISPID id) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(u"Harbelt user");
  DISPPARAMS params{&arg, nullptr, 1, 0};
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      VARIANT result;
      VariantInit(&result);
      HRESULT hr =
          target->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
      if (FAILED(hr) || result.vt != VT_BSTR) {
        state.SkipWithError("Invoke failed");
        break;
      }
      VariantClear(&result);
    }
  }
  VariantClear(&arg);
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_InvokeByHand(benchmark::State& state) {
  hand_dispatch hand;
  run(state, &hand, 4);
}
BENCHMARK(BM_InvokeByHand)->Unit(benchmark::kMillisecond);

void BM_InvokeThroughDispatchMap(benchmark::State& state) {
  CGreeter greeter;
  run(state, greeter.GetIDispatch(FALSE), 4);
}
BENCHMARK(BM_InvokeThroughDispatchMap)->Unit(benchmark::kMillisecond);

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, each side's best run: a busy machine only slows runs down.
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto [it, fresh] = times_.emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto m = times_.find("BM_InvokeThroughDispatchMap"), h = times_.find("BM_InvokeByHand");
    if (m == times_.end() || h == times_.end() || h->second <= 0) return;
    double ratio = m->second / h->second;
    std::printf("ratio %-55s %6.2f (at most %.1f: %s)\n", "100,000 Invoke, dispatch map / by hand",
                ratio, 2.0, ratio <= 2.0 ? "met" : "NOT MET");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
