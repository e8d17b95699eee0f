// The band's site: its window, and the web browser as a service.
#include "band_site.h"

#include "call_log.h"
#include "com_text.h"
#include "web_browser.h"

namespace hb::host {

band_site::band_site(HWND window, web_browser* browser) : window_(window), browser_(browser) { browser_->AddRef(); }

band_site::~band_site() { detach(); }

void band_site::detach() {
  window_ = nullptr;
  if (browser_) browser_->Release();
  browser_ = nullptr;
}

HRESULT band_site::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IOleWindow) *ppv = static_cast<IOleWindow*>(this);
  else if (riid == IID_IServiceProvider) *ppv = static_cast<IServiceProvider*>(this);
  log_call("bandhost.log", "site QueryInterface " + braced(riid) + (*ppv ? " -> found" : " -> none"));
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG band_site::Release() {
  ULONG left = --refs_;
  if (!left) delete this;
  return left;
}

HRESULT band_site::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = window_;
  log_callf("bandhost.log", "site GetWindow -> %s", window_ ? "the site window" : "none");
  return window_ ? S_OK : E_FAIL;
}

HRESULT band_site::QueryService(REFGUID guidService, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  HRESULT hr = E_NOINTERFACE;
  if (guidService == SID_SWebBrowserApp && browser_) hr = browser_->QueryInterface(riid, ppvObject);
  log_callf("bandhost.log", "site QueryService %s %s -> 0x%08x", braced(guidService).c_str(), braced(riid).c_str(),
            static_cast<unsigned>(hr));
  return hr;
}

}  // namespace hb::host
