// The VBScript module's calls into its host: 100,000 calls from a script
// loop of a host method that takes a text and returns a text, against a C++
// loop making the same 100,000 Invoke calls (the DISPID resolved once, a
// fresh BSTR argument in DISPPARAMS built per call, the result freed).
// Ratio <= 4.
#include <benchmark/benchmark.h>

#include <string>

#include <activscp.h>
#include <windows.h>

#include "bench_blocks.h"
#include "bench_root.h"

namespace {

constexpr int kRounds = 7;
// Both sides use this count, the script through its loop bound and run_invokes through its for
// loop, so the two times can be divided without scaling.
constexpr int kCalls = 100000;
constexpr DISPID kEcho = 1;

// The host's object: Echo(text) answers the text.
class host final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed and nothing is ever deleted through them: the object lives on the
  // benchmark's stack and has to outlive each engine that holds it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    std::u16string n = names[0];
    // The comparison is exact, so just these two spellings resolve; "ECHO" would get
    // DISP_E_UNKNOWNNAME.
    if (n != u"Echo" && n != u"echo") return DISP_E_UNKNOWNNAME;
    ids[0] = kEcho;
    return S_OK;
  }
  // Rejects a wrong id, then a wrong argument count, then a non-BSTR argument, before touching the
  // result. A null result is accepted and skips the copy. The flags are ignored, so a method call
  // and a property get behave alike.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (id != kEcho) return DISP_E_MEMBERNOTFOUND;
    if (p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT& a = p->rgvarg[0];
    if (a.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    if (result) {
      result->vt = VT_BSTR;
      // Copies by stored length, not up to a terminator, into a new BSTR that the caller owns and
      // must free.
      result->bstrVal = SysAllocStringLen(a.bstrVal, SysStringLen(a.bstrVal));
    }
    return S_OK;
  }
};

// Connects the engine to the host object and remembers whether a script error was reported. It
// keeps a reference to the host, which must therefore live longer.
class site final : public IActiveScriptSite {
 public:
  explicit site(host& h) : host_(h) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScriptSite)) {
      *out = static_cast<IActiveScriptSite*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
  // The item's name is not checked: whichever name the engine asks for, it gets the host. No
  // AddRef is needed for the host's fixed counts.
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR, DWORD, IUnknown** item, ITypeInfo**) override {
    *item = &host_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError*) override {
    failed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return E_NOTIMPL; }
  bool failed = false;

 private:
  host& host_;
};

// Seconds the script's loop took, negative when it failed.
double run_script(host& object) {
  site the_site(object);
  CLSID clsid{};
  IActiveScript* script = nullptr;
  IActiveScriptParse* parser = nullptr;
  if (FAILED(CLSIDFromProgID(u"VBScript", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                              reinterpret_cast<void**>(&script))))
    return -1;
  script->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parser));
  script->SetScriptSite(&the_site);
  // SCRIPTITEM_GLOBALMEMBERS lets the script call the item's members unqualified, which is why its
  // text says Echo and not inst.Echo.
  script->AddNamedItem(u"inst", SCRIPTITEM_GLOBALMEMBERS);
  parser->InitNew();
  const std::string text = "For i = 1 To " + std::to_string(kCalls) + "\n  s = Echo(\"install.qis\")\nNext\n";
  const std::u16string wide(text.begin(), text.end());
  // The engine is not started yet, so the text waits here and its loop runs on the change to
  // SCRIPTSTATE_STARTED, the step that is timed.
  parser->ParseScriptText(wide.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
  double seconds = benchblocks::seconds_of([&] { script->SetScriptState(SCRIPTSTATE_STARTED); });
  parser->Release();
  // Close makes the engine let go of the site, which is a local and must not be reached after this
  // function returns.
  script->Close();
  script->Release();
  return the_site.failed ? -1 : seconds;
}

double run_invokes(host& object) {
  return benchblocks::seconds_of([&] {
    IDispatch* d = &object;
    OLECHAR name[] = u"Echo";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    // This lookup falls inside the timed block, but its cost is spread over all 100,000 calls.
    d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    for (int i = 0; i < kCalls; ++i) {
      VARIANT arg;
      VariantInit(&arg);
      arg.vt = VT_BSTR;
      arg.bstrVal = SysAllocString(u"install.qis");
      // One positional argument and no named ones, matching the cArgs check in the host's Invoke.
      DISPPARAMS params{&arg, nullptr, 1, 0};
      VARIANT result;
      VariantInit(&result);
      d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr);
      benchmark::DoNotOptimize(result.bstrVal);
      // Frees the copy made by Invoke; the next line frees the argument. Without the pair, each
      // round would leak 200,000 strings.
      VariantClear(&result);
      VariantClear(&arg);
    }
  });
}

void BM_ScriptCallsAgainstInvoke(benchmark::State& state) {
  host object;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {[&] { return run_script(object); }, [&] { return run_invokes(object); }});
    state.SetIterationTime(best[0]);
  }
  // Catches the -1 of a failed run before it can become a ratio.
  if (best[0] <= 0) return state.SkipWithError("the script failed");
  benchblocks::report(state, best[0] / best[1], "invoke_loop_ms", best[1] * 1e3, 4);
}
// A single iteration is enough because the rounds are repeated inside best_of; the time reported
// is the one set by hand.
BENCHMARK(BM_ScriptCallsAgainstInvoke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  // Needed before run_script can create the engine. S_FALSE, COM already initialised on this
  // thread, also ends the program.
  if (CoInitialize(nullptr) != S_OK) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CoUninitialize();
  return 0;
}
