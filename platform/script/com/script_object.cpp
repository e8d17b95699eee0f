// The Active Scripting object: its states, named items, parsing and runs.
#include "script_object.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "error_report.h"
#include "module_count.h"

namespace hb::script::com {
namespace {

// Held while scripts run: a host method may release the engine's last
// reference meanwhile.
struct keep_alive {
  IActiveScript* self;
  explicit keep_alive(IActiveScript* s) : self(s) { self->AddRef(); }
  ~keep_alive() { self->Release(); }
};

}  // namespace

script_object::script_object()
    : engine_(std::make_unique<engine>(&items_)), base_thread_(GetCurrentThreadId()) {
  // A bound on the steps of each run, for programs that run texts of any
  // content (the fuzz targets): a script that reaches it stops with an error.
  if (const char* steps = std::getenv("HB_SCRIPT_STEP_LIMIT"))
    engine_->set_step_limit(std::strtoull(steps, nullptr, 10));
  object_created();
}

script_object::~script_object() {
  Close();
  object_destroyed();
}

HRESULT script_object::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScript)) {
    *out = static_cast<IActiveScript*>(this);
  } else if (IsEqualIID(iid, IID_IActiveScriptParse)) {
    *out = static_cast<IActiveScriptParse*>(this);
  } else if (IsEqualIID(iid, IID_IActiveScriptProperty)) {
    *out = static_cast<IActiveScriptProperty*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG script_object::AddRef() { return ++refs_; }

ULONG script_object::Release() {
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

void script_object::change_state(SCRIPTSTATE s) {
  if (state_ == s) return;
  state_ = s;
  if (site_) site_->OnStateChange(s);
}

HRESULT script_object::SetScriptSite(IActiveScriptSite* site) {
  if (!site) return E_POINTER;
  if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
  if (site_) return E_UNEXPECTED;
  site->AddRef();
  site_ = site;
  items_.set_site(site);
  change_state(SCRIPTSTATE_INITIALIZED);
  return S_OK;
}

HRESULT script_object::GetScriptSite(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!site_) return S_FALSE;
  return site_->QueryInterface(iid, out);
}

HRESULT script_object::SetScriptState(SCRIPTSTATE state) {
  if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
  switch (state) {
    case SCRIPTSTATE_STARTED:
    case SCRIPTSTATE_CONNECTED: {
      if (!site_) return E_UNEXPECTED;
      keep_alive keep(this);
      if (!started()) {
        // The texts parsed so far run in their order; one that stops on an
        // error was reported and leaves the next ones to run.
        std::vector<waiting_text> texts;
        texts.swap(waiting_);
        change_state(SCRIPTSTATE_STARTED);
        for (const waiting_text& t : texts) run(t.code, t.cookie, nullptr);
      }
      // Once connected, asking for either again keeps the state.
      if (state == SCRIPTSTATE_CONNECTED) change_state(SCRIPTSTATE_CONNECTED);
      return S_OK;
    }
    case SCRIPTSTATE_CLOSED: return Close();
    default: return E_NOTIMPL;
  }
}

HRESULT script_object::GetScriptState(SCRIPTSTATE* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

HRESULT script_object::Close() {
  if (state_ == SCRIPTSTATE_CLOSED) return S_FALSE;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (running_) return E_UNEXPECTED;  // a script may not close the engine under its own feet
    engine_.reset();                    // the compiled texts and the names they resolved
  }
  waiting_.clear();
  items_.clear();
  items_.set_site(nullptr);
  change_state(SCRIPTSTATE_CLOSED);
  if (IActiveScriptSite* site = site_) {
    site_ = nullptr;
    site->Release();
  }
  return S_OK;
}

HRESULT script_object::AddNamedItem(LPCOLESTR name, DWORD flags) {
  if (!name) return E_POINTER;
  if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
  // Only global members: the language here has no objects in expressions.
  if (!(flags & SCRIPTITEM_GLOBALMEMBERS)) return E_INVALIDARG;
  if (!items_.add(name, flags)) return E_INVALIDARG;
  engine_->names_changed();
  return S_OK;
}

HRESULT script_object::AddTypeLib(REFGUID, DWORD, DWORD, DWORD) { return E_NOTIMPL; }

HRESULT script_object::GetScriptDispatch(LPCOLESTR, IDispatch** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// Scripts run on the thread that calls in.
HRESULT script_object::GetCurrentScriptThreadID(SCRIPTTHREADID* id) {
  if (!id) return E_POINTER;
  *id = GetCurrentThreadId();
  return S_OK;
}

HRESULT script_object::GetScriptThreadID(DWORD thread, SCRIPTTHREADID* id) {
  if (!id) return E_POINTER;
  *id = thread;
  return S_OK;
}

HRESULT script_object::GetScriptThreadState(SCRIPTTHREADID, SCRIPTTHREADSTATE* state) {
  if (!state) return E_POINTER;
  std::lock_guard<std::mutex> hold(lock_);
  *state = running_ ? SCRIPTTHREADSTATE_RUNNING : SCRIPTTHREADSTATE_NOTINSCRIPT;
  return S_OK;
}

// From any thread. A thread that runs no script has nothing to stop: the
// request does not wait for the next run.
HRESULT script_object::InterruptScriptThread(SCRIPTTHREADID id, const EXCEPINFO* info,
                                             DWORD flags) {
  if (flags & ~DWORD(SCRIPTINTERRUPT_DEBUG | SCRIPTINTERRUPT_RAISEEXCEPTION)) return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  if (!engine_) return E_UNEXPECTED;
  if (!running_) return S_OK;
  const bool meant =
      id == SCRIPTTHREADID_ALL || (id == SCRIPTTHREADID_BASE && run_thread_ == base_thread_) ||
      (id == SCRIPTTHREADID_CURRENT && run_thread_ == GetCurrentThreadId()) || id == run_thread_;
  if (!meant) return S_OK;
  // The language has no handler to give it to: with or without
  // SCRIPTINTERRUPT_RAISEEXCEPTION the script ends, and the site is told.
  if (!interrupted_ && info) {
    auto text = [](BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); };
    interrupt_source_ = text(info->bstrSource);
    interrupt_description_ = text(info->bstrDescription);
    interrupt_code_ = info->scode ? info->scode : info->wCode;
  }
  interrupted_ = true;
  engine_->set_interrupt(true);
  return S_OK;
}

HRESULT script_object::Clone(IActiveScript** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT script_object::InitNew() {
  if (state_ == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
  if (site_ && state_ == SCRIPTSTATE_UNINITIALIZED) change_state(SCRIPTSTATE_INITIALIZED);
  return S_OK;
}

HRESULT script_object::AddScriptlet(LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, LPCOLESTR, DWORDLONG,
                                    ULONG, DWORD, BSTR* name, EXCEPINFO*) {
  if (name) *name = nullptr;
  return E_NOTIMPL;
}

HRESULT script_object::ParseScriptText(LPCOLESTR code, LPCOLESTR item, IUnknown*, LPCOLESTR, DWORDLONG cookie,
                                       ULONG line, DWORD flags, VARIANT* result, EXCEPINFO* info) {
  if (result) VariantInit(result);
  if (info) *info = EXCEPINFO{};
  if (state_ == SCRIPTSTATE_CLOSED || !site_) return E_UNEXPECTED;
  // Code of one item, and expressions, are not part of this engine.
  if ((item && *item) || (flags & SCRIPTTEXT_ISEXPRESSION)) return E_INVALIDARG;
  std::u16string_view text = code ? std::u16string_view(code) : std::u16string_view();
  script_error error;
  std::shared_ptr<const program> compiled = engine_->compile(text, static_cast<int>(line), error);
  if (!compiled) return report(error, cookie, info);
  if (!started()) {
    waiting_.push_back({std::move(compiled), cookie});
    return S_OK;
  }
  keep_alive keep(this);
  return run(compiled, cookie, info);
}

HRESULT script_object::run(const std::shared_ptr<const program>& code, DWORDLONG cookie, EXCEPINFO* info) {
  script_error error;
  site_->OnEnterScript();
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (running_++ == 0) run_thread_ = GetCurrentThreadId();
  }
  bool ok = engine_->run(code, error);
  bool interrupted = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    interrupted = interrupted_;
    if (!ok && interrupted) interrupted_error(error);
    // The outermost run ends the request; an inner one leaves it to stop
    // the run around it too.
    if (--running_ == 0) {
      run_thread_ = 0;
      interrupted_ = false;
      interrupt_source_.clear();
      interrupt_description_.clear();
      interrupt_code_ = 0;
      engine_->set_interrupt(false);
    }
  }
  site_->OnLeaveScript();
  return ok ? S_OK : report(error, cookie, info);
}

void script_object::interrupted_error(script_error& error) {
  if (interrupt_description_.empty() && interrupt_source_.empty() && !interrupt_code_) return;
  // A control-facility code carries the language's own number, as a host's
  // exception does.
  const uint32_t code = static_cast<uint32_t>(interrupt_code_);
  error.number = (code >> 16) == 0x800A ? int(code & 0xFFFF) : int(interrupt_code_);
  error.host_source = interrupt_source_;
  if (!interrupt_description_.empty()) error.description = interrupt_description_;
}

HRESULT script_object::GetProperty(DWORD property, VARIANT* index, VARIANT* value) {
  if (!value) return E_POINTER;
  VariantInit(value);
  if (index && V_VT(index) != VT_EMPTY) return E_INVALIDARG;
  if (property != SCRIPTPROP_HB_VALUEMEMORY) return E_NOTIMPL;
  std::lock_guard<std::mutex> hold(lock_);
  if (!engine_) return E_UNEXPECTED;
  V_VT(value) = VT_UI4;
  V_UI4(value) = static_cast<ULONG>(std::min<size_t>(engine_->memory_limit(), 0xFFFFFFFFu));
  return S_OK;
}

HRESULT script_object::SetProperty(DWORD property, VARIANT* index, VARIANT* value) {
  if (!value) return E_POINTER;
  if (index && V_VT(index) != VT_EMPTY) return E_INVALIDARG;
  if (property != SCRIPTPROP_HB_VALUEMEMORY) return E_NOTIMPL;
  size_t bytes = 0;
  if (V_VT(value) == VT_UI4)
    bytes = V_UI4(value);
  else if (V_VT(value) == VT_I4 && V_I4(value) >= 0)
    bytes = size_t(V_I4(value));
  else
    return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  if (!engine_) return E_UNEXPECTED;
  engine_->set_memory_limit(bytes);
  return S_OK;
}

HRESULT script_object::report(const script_error& error, DWORDLONG cookie, EXCEPINFO* info) {
  IActiveScriptError* record = make_error_report(error, cookie);
  if (!record) return E_OUTOFMEMORY;
  HRESULT hr = site_ ? site_->OnScriptError(record) : E_FAIL;
  record->Release();
  if (SUCCEEDED(hr)) return SCRIPT_E_REPORTED;
  if (info) fill_exception(error, *info);
  return DISP_E_EXCEPTION;
}

}  // namespace hb::script::com
