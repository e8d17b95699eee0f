// The browser stand-in's session: the bar's life, navigation and its
// events, and the band's context menu.
#include "band_session.h"

#include <cstdlib>
#include <cstring>

#include "band_site.h"
#include "call_log.h"
#include "com_text.h"

namespace hb::host {

namespace {

template <class I>
void release(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The band's interface, or null when it has none.
template <class I>
I* band_interface(IUnknown* band, REFIID iid) {
  I* p = nullptr;
  if (!band || FAILED(band->QueryInterface(iid, reinterpret_cast<void**>(&p)))) return nullptr;
  return p;
}

constexpr DWORD kAllBandInfo =
    DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL | DBIM_TITLE | DBIM_MODEFLAGS | DBIM_BKCOLOR;

}  // namespace

HRESULT band_session::open(REFCLSID clsid) {
  if (band_ && band_class_ == clsid) return S_FALSE;
  if (band_) close();
  HRESULT hr = start_band(clsid);
  if (FAILED(hr)) {
    close();
    return hr;
  }
  return desk_band_->ShowDW(TRUE);
}

HRESULT band_session::start_band(REFCLSID clsid) {
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&band_));
  if (FAILED(hr)) return hr;
  band_class_ = clsid;
  auto bar = bar_of_class(clsid);
  bar_name_ = bar ? bar->name : braced(clsid);
  ShowWindow(bar_frame_, SW_SHOW);
  bar_width_ = first_bar_width(clsid);  // after the show, whose move reports the old width
  layout();
  RECT area;
  GetClientRect(bar_frame_, &area);
  site_window_ = CreateWindowExA(0, "BandHostSite", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kBarCaptionHeight,
                                 area.right - kBarEdgeWidth, area.bottom - kBarCaptionHeight, bar_frame_, nullptr,
                                 nullptr, this);
  site_ = new band_site(site_window_, browser_);
  IObjectWithSite* with_site = band_interface<IObjectWithSite>(band_, IID_IObjectWithSite);
  desk_band_ = band_interface<IDeskBand>(band_, IID_IDeskBand);
  if (!with_site || !desk_band_) {
    release(with_site);
    return E_NOINTERFACE;
  }
  hr = with_site->SetSite(static_cast<IOleWindow*>(site_));
  release(with_site);
  if (FAILED(hr)) return hr;
  ask_band_info();
  hr = desk_band_->GetWindow(&band_window_);
  if (FAILED(hr)) return hr;
  if (IsChild(site_window_, band_window_)) {
    GetClientRect(site_window_, &area);
    MoveWindow(band_window_, 0, 0, area.right, area.bottom, TRUE);
  }
  InvalidateRect(bar_frame_, nullptr, TRUE);
  return S_OK;
}

void band_session::ask_band_info() {
  band_info_call call;
  call.info.dwMask = kAllBandInfo;
  call.result = desk_band_->GetBandInfo(0, DBIF_VIEWMODE_VERTICAL, &call.info);
  band_infos_.push_back(call);
}

HRESULT band_session::open_start_bar() {
  auto clsid = layout_bar();
  if (!clsid) return S_FALSE;
  return open(*clsid);
}

HRESULT band_session::show(bool shown) {
  if (!desk_band_) return E_FAIL;
  if (shown) ShowWindow(bar_frame_, SW_SHOW);
  HRESULT hr = desk_band_->ShowDW(shown ? TRUE : FALSE);
  if (!shown) ShowWindow(bar_frame_, SW_HIDE);
  layout();
  return hr;
}

HRESULT band_session::close() {
  if (!band_) return S_FALSE;
  if (desk_band_) {
    desk_band_->ShowDW(FALSE);
    desk_band_->CloseDW(0);
  }
  if (IObjectWithSite* with_site = band_interface<IObjectWithSite>(band_, IID_IObjectWithSite)) {
    with_site->SetSite(nullptr);
    with_site->Release();
  }
  release(desk_band_);
  release(band_);
  band_window_ = nullptr;
  if (site_) site_->detach();
  release(site_);
  if (site_window_) DestroyWindow(site_window_);
  site_window_ = nullptr;
  CoFreeUnusedLibraries();
  if (bar_frame_) ShowWindow(bar_frame_, SW_HIDE);
  layout();
  return S_OK;
}

void band_session::fire_navigation(DISPID id, const std::string& url) {
  event_args args;
  args.add_dispatch(static_cast<IWebBrowser2*>(browser_));
  args.add_referred_text(url);
  browser_->fire(id, args);
}

void band_session::navigate(const std::string& url, const std::vector<std::string>& links) {
  {
    event_args before;
    before.add_dispatch(static_cast<IWebBrowser2*>(browser_));
    before.add_referred_text(url);       // URL
    before.add_referred_number(0);       // Flags
    before.add_referred_text("");        // TargetFrameName
    before.add_referred_empty();         // PostData
    before.add_referred_text("");        // Headers
    before.add_cancel();                 // Cancel
    browser_->fire(DISPID_BEFORENAVIGATE2, before);
    if (before.cancelled()) return;
  }
  browser_->set_location(url);
  links_ = links;
  if (frame_) SetWindowTextA(frame_, (url + " - bandhost").c_str());
  if (page_) InvalidateRect(page_, nullptr, TRUE);
  fire_navigation(DISPID_NAVIGATECOMPLETE2, url);
  fire_navigation(DISPID_DOCUMENTCOMPLETE, url);
}

void band_session::frame_complete(const std::string& url) { fire_navigation(DISPID_DOCUMENTCOMPLETE, url); }

HRESULT band_session::fire(DISPID id, const std::vector<std::string>& args) {
  event_args event;
  for (const std::string& arg : args) {
    auto after = [&](const char* prefix) { return arg.substr(std::string(prefix).size()); };
    if (arg == "disp") event.add_dispatch(static_cast<IWebBrowser2*>(browser_));
    else if (arg.rfind("ref:", 0) == 0) event.add_referred_text(after("ref:"));
    else if (arg.rfind("ref-int:", 0) == 0) event.add_referred_number(std::atoi(after("ref-int:").c_str()));
    else if (arg == "ref-empty") event.add_referred_empty();
    else if (arg.rfind("text:", 0) == 0) event.add_text(after("text:"));
    else if (arg.rfind("int:", 0) == 0) event.add_number(std::atoi(after("int:").c_str()));
    else if (arg == "cancel") event.add_cancel();
    else return E_INVALIDARG;
  }
  return browser_->fire(id, event);
}

HRESULT band_session::context_menu(POINT screen) {
  IContextMenu* menu = band_interface<IContextMenu>(band_, IID_IContextMenu);
  if (!menu) return E_FAIL;
  HMENU popup = CreatePopupMenu();
  HRESULT hr = menu->QueryContextMenu(popup, 0, kFirstMenuCommand, kLastMenuCommand, CMF_NORMAL);
  UINT chosen = 0;
  if (SUCCEEDED(hr))
    chosen = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, bar_frame_, nullptr));
  DestroyMenu(popup);
  if (SUCCEEDED(hr)) hr = S_FALSE;
  if (chosen >= kFirstMenuCommand && chosen <= kLastMenuCommand) {
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = frame_;
    info.lpVerb = MAKEINTRESOURCEA(chosen - kFirstMenuCommand);
    info.nShow = SW_SHOWNORMAL;
    hr = menu->InvokeCommand(&info);
  }
  menu->Release();
  return hr;
}

HWND band_session::side_bar_window() const {
  if (!band_window_) return nullptr;
  HWND found = nullptr;
  EnumChildWindows(
      band_window_,
      [](HWND child, LPARAM out) -> BOOL {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::strcmp(name, "quellor_xppane") != 0) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

POINT band_session::caption_point() const {
  RECT r{};
  GetWindowRect(bar_frame_, &r);
  return POINT{(r.left + r.right - kBarEdgeWidth) / 2, r.top + kBarCaptionHeight / 2};
}

void band_session::resize(int width, int height) {
  SetWindowPos(frame_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace hb::host
