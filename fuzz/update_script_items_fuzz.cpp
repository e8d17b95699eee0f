// Fuzz target: any text as an install script, run by the update engine's
// script host through the Active Scripting engine ("vbscript.dll") with the
// host's named item: its properties and methods over a description of two
// applications. The methods that would reach outside the process (start
// programs, call or register libraries, install drivers and services,
// restart the machine) or wait (Delay) are hidden from the script; every
// file the others write lands in the private root, the only place the
// process may write. Each run is bounded by a step limit; a run ends,
// whatever it does, and leaves the host able to run the next.
#include <hb_testing.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

constexpr const char16_t* kHidden[] = {
    u"CallDllFunction", u"ShellExecute", u"OleRegister", u"OleUnRegister", u"SysPktdrvInstall",
    u"SysPktdrvUninstall", u"SysPktdrvPluginInstall", u"SysPktdrvPluginUninstall", u"SysTarnelInstall",
    u"SysTarnelUninstall", u"SysRestartWindows", u"Delay"};

bool hidden(const char16_t* name) {
  for (const char16_t* h : kHidden)
    if (_wcsicmp(name, h) == 0) return true;
  return false;
}

// The host's item with the hidden members unknown.
class guarded_item final : public IDispatch {
 public:
  explicit guarded_item(IDispatch* inner) : inner_(inner) {}
  ~guarded_item() { inner_->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    if (count > 0 && names && names[0] && hidden(names[0])) return DISP_E_UNKNOWNNAME;
    return inner_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* arg_error) override {
    return inner_->Invoke(id, riid, lcid, flags, params, result, info, arg_error);
  }

 private:
  IDispatch* inner_;
  std::atomic<ULONG> refs_{1};
};

class guarded_host final : public CInstHost {
 public:
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override {
    IUnknown* inner = nullptr;
    const HRESULT hr = CInstHost::GetItemInfo(name, mask, &inner, info);
    if (FAILED(hr) || !item) return hr;
    void* dispatch = nullptr;
    const bool is_dispatch = inner && SUCCEEDED(inner->QueryInterface(IID_IDispatch, &dispatch));
    if (inner) inner->Release();
    if (!is_dispatch) return E_FAIL;
    *item = new guarded_item(static_cast<IDispatch*>(dispatch));
    return S_OK;
  }
};

int answer_default(void*, HWND, LPCSTR, LPCSTR, UINT type) { return HbMessageBoxDefaultButton(type); }

// Two applications: the engine's own (components a.zip and b.zip) and one
// without components.
void fill_description() {
  CUpdateParser& parser = global_parser();
  parser.clear();
  for (const char* archive : {"a.zip", "b.zip"}) {
    auto c = std::make_unique<update_component>();
    c->id = static_cast<uint32_t>(parser.components.size() + 1);
    c->archive_name = c->file_name = archive;
    parser.components.push_back(std::move(c));
  }
  for (const char* exec : {"qupdate.dll", "engine.dll"}) {
    auto a = std::make_unique<update_application>();
    a->id = static_cast<uint32_t>(parser.applications.size());
    a->exec = exec;
    a->title = std::string("Title ") + exec;
    a->folder = hbfuzz::root_folder() + "apps";
    parser.applications.push_back(std::move(a));
  }
  parser.applications[0]->components = {parser.components[0].get(), parser.components[1].get()};
  parser.applications[0]->found = true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  hbfuzz::confine_writes_or_stop((*argv)[0]);
  ::setenv("HB_SCRIPT_STEP_LIMIT", "2000", 1);
  HB_FUZZ_CHECK(::chdir(hbfuzz::root_folder().c_str()) == 0);
  HbSetMessageBoxHandler(answer_default, nullptr);
  settings().write_log = false;
  settings().download_dir = hbfuzz::root_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes as the code page's characters, one each: every byte sequence is a text.
  const std::u16string text(data, data + size);
  fill_description();
  {
    guarded_host host;
    HB_FUZZ_CHECK(host.init_script_engine());
    host.execute(text, "fuzz");
    host.release_script_engine();
  }
  current_run() = run_state{};
  clear_errors();
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  return 0;
}
