// The site the browser stand-in gives a band: its window (IOleWindow) and
// the service provider that answers SID_SWebBrowserApp with the web
// browser.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace hb::host {

class web_browser;

class band_site final : public IOleWindow, public IServiceProvider {
 public:
  band_site(HWND window, web_browser* browser);
  band_site(const band_site&) = delete;
  band_site& operator=(const band_site&) = delete;
  // The bar is closed: calls after it find no window and no browser.
  void detach();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE QueryService(REFGUID guidService, REFIID riid, void** ppvObject) override;

 private:
  ~band_site();
  HWND window_;
  web_browser* browser_;
  ULONG refs_ = 1;
};

}  // namespace hb::host
