// The test control: IOleObject over a static window placed where its
// in-place site says.
#include "test_control.h"

namespace hbtest {

// Acts as an in-place control whose behaviour can be followed through a log callback and a real
// child window. Once a client site is set, an activating verb asks it for IOleInPlaceSite, takes
// the parent and rectangle from there and creates the window. SetExtent asks the same in-place
// site again and moves the window to the answer.
test_control::~test_control() {
  if (window_) DestroyWindow(window_);
  if (in_place_) in_place_->Release();
  if (site_) site_->Release();
  log_("destroyed " + text_);
}

HRESULT test_control::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = riid == IID_IUnknown || riid == IID_IOleObject ? static_cast<IOleObject*>(this) : nullptr;
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG test_control::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT test_control::SetClientSite(IOleClientSite* site) {
  log_(std::string("SetClientSite ") + (site ? "site" : "null"));
  // The new site gains its reference before the old one loses its own, so setting the same site
  // twice cannot free it in between.
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT test_control::GetClientSite(IOleClientSite** site) {
  if (!site) return E_INVALIDARG;
  *site = site_;
  if (site_) site_->AddRef();
  return S_OK;
}

// The object's name becomes the window's text.
HRESULT test_control::SetHostNames(LPCOLESTR, LPCOLESTR object_name) {
  if (!object_name) return S_OK;
  text_.clear();
  // Each code unit from 0x80 up becomes one question mark, so a surrogate pair yields two.
  for (LPCOLESTR p = object_name; *p; ++p) text_ += *p < 0x80 ? char(*p) : '?';
  log_("SetHostNames " + text_);
  if (window_) SetWindowTextA(window_, text_.c_str());
  return S_OK;
}

HRESULT test_control::Close(DWORD) {
  log_("Close");
  if (window_) {
    // The site hears of the hiding while the window still exists.
    if (site_) site_->OnShowWindow(FALSE);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  return S_OK;
}

HRESULT test_control::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
  // Logged ahead of the switch, so refused verbs are recorded too.
  log_("DoVerb " + std::to_string(verb));
  switch (verb) {
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE:
      return activate(verb);
    case OLEIVERB_HIDE:
      if (window_) ShowWindow(window_, SW_HIDE);
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

bool test_control::site_place(HWND& parent, RECT& position) {
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* doc = nullptr;
  RECT clip{};
  OLEINPLACEFRAMEINFO info{};
  // The caller states the structure's size before the site fills it in.
  info.cb = sizeof info;
  if (FAILED(in_place_->GetWindow(&parent)) ||
      FAILED(in_place_->GetWindowContext(&frame, &doc, &position, &clip, &info)))
    return false;
  if (frame) frame->Release();
  if (doc) doc->Release();
  return true;
}

HRESULT test_control::activate(LONG verb) {
  if (!site_) return S_OK;
  // A held in-place site marks the control as already activated, so no second window is made; SHOW
  // alone brings a hidden one back.
  if (in_place_) {
    if (verb == OLEIVERB_SHOW && window_) ShowWindow(window_, SW_SHOW);
    return S_OK;
  }
  if (FAILED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place_)))) return E_FAIL;
  HWND parent = nullptr;
  RECT position{};
  if (!site_place(parent, position)) return E_FAIL;
  window_ = CreateWindowExA(0, "Static", text_.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER,
                            position.left, position.top, position.right - position.left,
                            position.bottom - position.top, parent, nullptr, nullptr, nullptr);
  return window_ ? S_OK : E_FAIL;
}

HRESULT test_control::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  extent_ = *size;
  log_("SetExtent " + std::to_string(size->cx) + "x" + std::to_string(size->cy));
  HWND parent = nullptr;
  RECT position{};
  // The extent is only stored and logged; the window's pixels come from the site's current
  // rectangle, so no unit conversion happens here.
  if (window_ && in_place_ && site_place(parent, position))
    MoveWindow(window_, position.left, position.top, position.right - position.left, position.bottom - position.top,
               TRUE);
  return S_OK;
}

HRESULT test_control::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

}  // namespace hbtest
