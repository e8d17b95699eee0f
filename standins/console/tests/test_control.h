// An in-place control for the container's tests and the test snap-in: it
// answers IOleObject as the system's view control does (client site, verbs,
// extent, close) over a static window whose text names it.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <windows.h>

namespace hbtest {

// Declares a reference-counted IOleObject that reports its calls through a callback and shows
// itself as a static window. The container is expected to set a site, activate by verb, resize
// through SetExtent and finally Close. Methods outside that path answer E_NOTIMPL, or S_OK for the
// two update calls.
class test_control final : public IOleObject {
 public:
  using call_log = std::function<void(const std::string&)>;
  // The caller starts out owning one reference. The callback is invoked without a check for
  // emptiness, so a callable one must be given.
  test_control(std::string text, call_log log) : text_(std::move(text)), log_(std::move(log)) {}

  // Null until an activating verb has created the window, and null again after Close.
  HWND window() const { return window_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR object_name) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

 private:
  // Private, so the control cannot live on the stack or be deleted from outside; the last Release
  // destroys it.
  ~test_control();
  HRESULT activate(LONG verb);
  // The site's window and position rectangle; false when it has none.
  bool site_place(HWND& parent, RECT& position);

  std::string text_;
  // Used as late as the destructor's body, so whatever it captures must outlive the control.
  call_log log_;
  std::atomic<ULONG> refs_{1};
  IOleClientSite* site_ = nullptr;
  // Obtained from site_ on first activation and held with its own reference until destruction.
  IOleInPlaceSite* in_place_ = nullptr;
  HWND window_ = nullptr;
  // In the units the container passes to SetExtent; zero by zero before the first call.
  SIZEL extent_{};
};

}  // namespace hbtest
