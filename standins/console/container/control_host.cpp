// Hosting one in-place control in a pane: creation, client site, in-place
// activation, extent on resize and close.
#include "ole_container.h"

#include "container_site.h"

namespace hb::host {

// HIMETRIC has 2540 units to the inch, and MulDiv rounds to the nearest: 448 pixels give 11853
// (from 11853.33).
LONG pixels_to_himetric(int pixels) { return MulDiv(pixels, 2540, 96); }

// The site starts with one reference, which this host holds until its destructor releases it.
control_host::control_host(HWND pane, HWND frame) : pane_(pane), site_(new container_site(pane, frame)) {}

control_host::~control_host() {
  // The control lets go of the site first; only then does the host drop its own reference.
  close();
  site_->Release();
}

HRESULT control_host::create(REFCLSID clsid) {
  IUnknown* made = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&made));
  if (FAILED(hr)) return hr;
  hr = attach(made);
  // On success attach has taken its own references, so the one from creation is dropped on both
  // outcomes.
  made->Release();
  return hr;
}

HRESULT control_host::attach(IUnknown* control) {
  if (!control) return E_POINTER;
  // The old control goes before the new one is examined, so a refused newcomer still leaves the
  // host empty.
  close();
  IOleObject* object = nullptr;
  HRESULT hr = control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;  // not a control this container can host
  control->AddRef();
  control_ = control;
  object_ = object;
  return S_OK;
}

HRESULT control_host::activate() {
  if (!object_) return E_UNEXPECTED;
  RECT client{};
  GetClientRect(pane_, &client);
  site_->set_position(client);
  // The site must be in place before the verb, as the control asks it for its window and position
  // while activating.
  HRESULT hr = object_->SetClientSite(site_);
  if (FAILED(hr)) return hr;
  return object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, pane_, &client);
}

HRESULT control_host::resize() {
  RECT client{};
  GetClientRect(pane_, &client);
  // The control reads its place from the site: the rectangle changes first.
  site_->set_position(client);
  if (!object_) return S_FALSE;
  SIZEL extent{pixels_to_himetric(client.right - client.left), pixels_to_himetric(client.bottom - client.top)};
  return object_->SetExtent(DVASPECT_CONTENT, &extent);
}

void control_host::close() {
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_->Release();
    object_ = nullptr;
  }
  if (control_) {
    control_->Release();
    control_ = nullptr;
  }
}

const std::vector<std::string>& control_host::site_calls() const { return site_->calls(); }

}  // namespace hb::host
