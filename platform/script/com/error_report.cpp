// IActiveScriptError over one script error: its texts, place and line.
#include "error_report.h"

#include <atomic>
#include <new>

#include "module_count.h"

namespace hb::script::com {
namespace {

BSTR bstr_of(const std::u16string& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

class error_report final : public IActiveScriptError {
 public:
  error_report(const script_error& e, DWORDLONG cookie) : error_(e), cookie_(cookie) { object_created(); }
  ~error_report() { object_destroyed(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScriptError)) {
      *out = static_cast<IActiveScriptError*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE GetExceptionInfo(EXCEPINFO* info) override {
    if (!info) return E_POINTER;
    fill_exception(error_, *info);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSourcePosition(DWORD* context, ULONG* line, LONG* position) override {
    if (context) *context = static_cast<DWORD>(cookie_);
    if (line) *line = static_cast<ULONG>(error_.line);
    if (position) *position = error_.column;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSourceLineText(BSTR* text) override {
    if (!text) return E_POINTER;
    *text = bstr_of(error_.line_text);
    return *text ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::atomic<ULONG> refs_{1};
  script_error error_;
  DWORDLONG cookie_;
};

}  // namespace

void fill_exception(const script_error& error, EXCEPINFO& info) {
  info = EXCEPINFO{};
  info.bstrSource = bstr_of(error.source());
  info.bstrDescription = bstr_of(error.description);
  // The language's numbers go in the control facility; a host's own code
  // (a full HRESULT) stays as it was.
  info.scode = error.number < 0 ? static_cast<SCODE>(error.number)
                                : static_cast<SCODE>(0x800A0000u | static_cast<uint32_t>(error.number & 0xFFFF));
}

IActiveScriptError* make_error_report(const script_error& error, DWORDLONG cookie) {
  return new (std::nothrow) error_report(error, cookie);
}

}  // namespace hb::script::com
