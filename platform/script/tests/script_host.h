// A script host written for the tests: a site with its site window that
// records the errors it is told of, and one automation object ("inst")
// whose members cover each kind of argument and result.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <activscp.h>
#include <windows.h>

namespace hbtest_script {

struct reported_error {
  std::u16string source, description, line_text;
  SCODE scode = 0;
  WORD code = 0;
  DWORD context = 0;
  ULONG line = 0;
  LONG position = 0;
};

class host_object final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* info, UINT* arg_error) override;

  ULONG refs = 1;                              // the test's own reference
  std::vector<std::u16string> log;             // what Note was given, as text
  std::map<std::u16string, int> name_lookups;  // GetIDsOfNames calls by lower-case name
  std::u16string install_dir = u"initial";
  std::vector<WORD> invoke_flags;              // of every Invoke
  std::vector<VARTYPE> arg_kinds;             // of the last Invoke's arguments, in the script's order
  UINT last_named_args = 0;
  HANDLE noted = nullptr;  // set by every Note when the test gives one
  DISPID last_named_id = 0;
};

class site final : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  explicit site(host_object& item) : item_(item) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }

  HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** ti) override;
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override;
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return E_NOTIMPL; }

  ULONG refs = 1;
  std::vector<reported_error> errors;
  HRESULT error_answer = S_OK;  // what OnScriptError answers
  int item_requests = 0;

 private:
  host_object& item_;
};

}  // namespace hbtest_script
