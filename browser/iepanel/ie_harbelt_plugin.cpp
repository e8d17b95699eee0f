// The band object: its interfaces, its life, its window and the docking
// calls.
#include "ie_harbelt_plugin.h"

#include "module_state.h"
#include "pane_bar_wnd.h"

// Builds the transfer client before the dialog, because the dialog keeps a raw pointer to it; the
// destructor undoes the two in reverse. A null join_thread is passed on as it is and makes the
// client join the module's idle thread.
ie_harbelt_plugin::ie_harbelt_plugin(idle_thread* join_thread) : trace_(module_trace()) {
  band_created();
  transfer_ = std::make_unique<ie_plugin_data_transfer>(join_thread);
  dialog_ =
      std::make_unique<pane_bar_wnd>(transfer_.get(), static_cast<ibrowser*>(this), join_thread);
  // A null source leaves the 2048 characters uninitialised, so the first one is zeroed to make the
  // buffer read as an empty string.
  last_url_ = SysAllocStringLen(nullptr, 2048);
  if (last_url_) last_url_[0] = 0;
  trace_.set_object("ie_harbelt_plugin");
}

ie_harbelt_plugin::~ie_harbelt_plugin() {
  SysFreeString(last_url_);
  // CloseDW may have destroyed the window already, hence the IsWindow test before a second
  // DestroyWindow.
  if (dialog_ && dialog_->window && IsWindow(dialog_->window)) DestroyWindow(dialog_->window);
  // The dialog leaves the idle thread before the client it posts to goes.
  dialog_.reset();
  transfer_.reset();
  if (site_) site_->Release();
  site_ = nullptr;
  // CloseDW calls this too, so unadvise must bear being called twice on one band.
  unadvise();
  band_destroyed();
}

// Each cast picks the base whose vtable the caller expects. IDeskBand derives from IDockingWindow
// and IOleWindow, so one pointer serves all three; ids not listed here, IUnknown among them, go on
// to com_unknown.
HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IUnknown* part = nullptr;
  if (iid == IID_IObjectWithSite)
    part = static_cast<IObjectWithSite*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IDockingWindow || iid == IID_IDeskBand)
    part = static_cast<IDeskBand*>(this);
  else if (iid == IID_IInputObject)
    part = static_cast<IInputObject*>(this);
  else if (iid == IID_IContextMenu)
    part = static_cast<IContextMenu*>(this);
  if (!part) return com_unknown::query_interface(iid, out);
  part->AddRef();
  *out = part;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::GetSite(REFIID iid, void** out) {
  log_context::operation op(trace_, "GetSite");
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!site_) return E_FAIL;
  // The reference this adds belongs to the caller; the band keeps its own in site_.
  const HRESULT hr = site_->QueryInterface(iid, out);
  trace_.trace_reason("Retreive interface", nullptr, SUCCEEDED(hr), static_cast<DWORD>(hr));
  return hr;
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::GetWindow(HWND* out) {
  log_context::operation op(trace_, "GetWindow");
  if (!out) return E_INVALIDARG;
  const HWND window = dialog_->window;
  // The dialog object outlives its window: after CloseDW the band still exists, and this test
  // turns a stale handle into E_FAIL.
  if (!window || !IsWindow(window)) {
    trace_.trace("Get plugin window", nullptr, false);
    return E_FAIL;
  }
  *out = window;
  trace_.trace("Get plugin window", nullptr, true);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::ShowDW(BOOL show) {
  log_context::operation op(trace_, "ShowDW");
  const HWND window = dialog_->window;
  const bool exists = window && IsWindow(window);
  trace_.trace("IsWindow", "Client handle", exists);
  if (!exists) return E_FAIL;
  ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::CloseDW(DWORD) {
  log_context::operation op(trace_, "CloseDW");
  trace_.trace("Destroy plugin window", nullptr, true);
  const HWND window = dialog_->window;
  if (window && IsWindow(window)) DestroyWindow(window);
  unadvise();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ie_harbelt_plugin::UIActivateIO(BOOL activate, LPMSG) {
  log_context::operation op(trace_, "UIActivateIO");
  trace_.trace(activate ? "Activate client request" : "Deactivate client request", nullptr, true);
  const HWND side_bar = dialog_->side_bar_window();
  if (side_bar && IsWindow(side_bar)) SetFocus(side_bar);
  return S_OK;
}
