// The bar's band object: the vertical Explorer bar the browser creates,
// sites, shows and closes. It owns the pane dialog and the transfer client,
// hears the browser's events and serves the dialog's browser requests.
// Made by iep_factory.
#pragma once

#include <memory>
#include <string>

#include <exdisp.h>
#include <ocidl.h>
#include <shlobj.h>
#include <windows.h>

#include "ibrowser.h"
#include "ie_event_handler.h"
#include "ie_plugin_data_transfer.h"
#include "link_change.h"
#include "log_context.h"

class pane_bar_wnd;

class ie_harbelt_plugin : public IObjectWithSite,
                          public IDeskBand,
                          public IInputObject,
                          public IContextMenu,
                          public ibrowser,
                          public ie_event_handler {
 public:
  // The client joins the idle thread given (the module's when null).
  explicit ie_harbelt_plugin(idle_thread* join_thread = nullptr);
  ~ie_harbelt_plugin() override;

  // One count for every part.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return com_unknown::add_ref(); }
  ULONG STDMETHODCALLTYPE Release() override { return com_unknown::release(); }
  IUnknown* get_self() override { return static_cast<IObjectWithSite*>(this); }

  // IObjectWithSite
  HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
  HRESULT STDMETHODCALLTYPE GetSite(REFIID iid, void** out) override;
  // IOleWindow, IDockingWindow, IDeskBand
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ShowDW(BOOL show) override;
  HRESULT STDMETHODCALLTYPE CloseDW(DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE ResizeBorderDW(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBandInfo(DWORD band_id, DWORD view_mode,
                                        DESKBANDINFO* info) override;
  // IInputObject
  HRESULT STDMETHODCALLTYPE UIActivateIO(BOOL activate, LPMSG msg) override;
  HRESULT STDMETHODCALLTYPE HasFocusIO() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE TranslateAcceleratorIO(LPMSG) override { return S_FALSE; }
  // IContextMenu
  HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last,
                                             UINT flags) override;
  HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) override;
  HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) override {
    return E_NOTIMPL;
  }

  // ibrowser
  HRESULT refresh() override;
  DWORD get_current_host(char* buffer, DWORD size) override;

  void on_navigate_complete(const OLECHAR* url) override;
  void on_link_change(const OLECHAR* url) override;

  pane_bar_wnd& dialog() { return *dialog_; }
  ie_plugin_data_transfer& transfer() { return *transfer_; }
  HWND parent_window() const { return parent_; }

 private:
  // The site's web browser, with a reference; S_FALSE with null when the
  // site has none, an error when asking failed otherwise.
  HRESULT site_browser(IWebBrowser2** browser);
  HWND create_dialog(HWND parent);
  // The page's host as the browser tells it now ("" for none).
  std::string ask_current_host();

  BSTR last_url_ = nullptr;  // 2048 characters, as the browser reports locations
  // The page's host, kept from the browser's events on this thread, so that
  // the items' updates read it instead of asking the browser at every tick.
  std::string host_;
  bool host_known_ = false;
  HWND parent_ = nullptr;
  log_context trace_;
  IUnknown* site_ = nullptr;
  std::unique_ptr<ie_plugin_data_transfer> transfer_;
  std::unique_ptr<pane_bar_wnd> dialog_;
  link_change link_change_;
};
