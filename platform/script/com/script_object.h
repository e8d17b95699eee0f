// The VBScript engine as an Active Scripting object: IActiveScript and
// IActiveScriptParse over the language engine, its named items and its site.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <activscp.h>

#include <hbscript/engine.h>

#include "named_items.h"

namespace hb::script::com {

class script_object final : public IActiveScript,
                            public IActiveScriptParse,
                            public IActiveScriptProperty {
 public:
  script_object();
  ~script_object();

  // IUnknown (both interfaces share one identity and one count)
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IActiveScript
  HRESULT STDMETHODCALLTYPE SetScriptSite(IActiveScriptSite* site) override;
  HRESULT STDMETHODCALLTYPE GetScriptSite(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE SetScriptState(SCRIPTSTATE state) override;
  HRESULT STDMETHODCALLTYPE GetScriptState(SCRIPTSTATE* state) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE AddNamedItem(LPCOLESTR name, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE AddTypeLib(REFGUID lib, DWORD major, DWORD minor, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetScriptDispatch(LPCOLESTR item, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE GetCurrentScriptThreadID(SCRIPTTHREADID* id) override;
  HRESULT STDMETHODCALLTYPE GetScriptThreadID(DWORD thread, SCRIPTTHREADID* id) override;
  HRESULT STDMETHODCALLTYPE GetScriptThreadState(SCRIPTTHREADID id, SCRIPTTHREADSTATE* state) override;
  HRESULT STDMETHODCALLTYPE InterruptScriptThread(SCRIPTTHREADID id, const EXCEPINFO* info, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IActiveScript** out) override;

  // IActiveScriptParse
  HRESULT STDMETHODCALLTYPE InitNew() override;
  HRESULT STDMETHODCALLTYPE AddScriptlet(LPCOLESTR default_name, LPCOLESTR code, LPCOLESTR item,
                                         LPCOLESTR sub_item, LPCOLESTR event, LPCOLESTR delimiter,
                                         DWORDLONG cookie, ULONG line, DWORD flags, BSTR* name,
                                         EXCEPINFO* info) override;
  HRESULT STDMETHODCALLTYPE ParseScriptText(LPCOLESTR code, LPCOLESTR item, IUnknown* context,
                                            LPCOLESTR delimiter, DWORDLONG cookie, ULONG line, DWORD flags,
                                            VARIANT* result, EXCEPINFO* info) override;

  // IActiveScriptProperty: only the layer's SCRIPTPROP_HB_VALUEMEMORY.
  HRESULT STDMETHODCALLTYPE GetProperty(DWORD property, VARIANT* index, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE SetProperty(DWORD property, VARIANT* index, VARIANT* value) override;

 private:
  struct waiting_text {
    std::shared_ptr<const program> code;
    DWORDLONG cookie;
  };

  bool started() const { return state_ == SCRIPTSTATE_STARTED || state_ == SCRIPTSTATE_CONNECTED; }
  void change_state(SCRIPTSTATE s);
  // Runs one compiled text; a run-time error goes to the site. S_OK, or
  // SCRIPT_E_REPORTED / DISP_E_EXCEPTION (with `info`) when it stopped.
  HRESULT run(const std::shared_ptr<const program>& code, DWORDLONG cookie, EXCEPINFO* info);
  // The error a run stopped by InterruptScriptThread reports: the caller's
  // texts and code when it gave them.
  void interrupted_error(script_error& error);
  // Hands an error to the site: SCRIPT_E_REPORTED when the site took it,
  // else DISP_E_EXCEPTION with `info` filled.
  HRESULT report(const script_error& error, DWORDLONG cookie, EXCEPINFO* info);

  std::atomic<ULONG> refs_{1};
  SCRIPTSTATE state_ = SCRIPTSTATE_UNINITIALIZED;
  IActiveScriptSite* site_ = nullptr;
  named_items items_;
  std::unique_ptr<engine> engine_;
  std::vector<waiting_text> waiting_;
  DWORD base_thread_;
  // What runs, for InterruptScriptThread from other threads: the nesting of
  // runs, the thread of the outermost, whether it was interrupted, with
  // what. Guarded by lock_, as is the engine's going away in Close.
  std::mutex lock_;
  int running_ = 0;
  DWORD run_thread_ = 0;
  bool interrupted_ = false;
  std::u16string interrupt_source_, interrupt_description_;
  SCODE interrupt_code_ = 0;
};

}  // namespace hb::script::com
