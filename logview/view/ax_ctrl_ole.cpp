// The view control as an ActiveX control: its client and in-place sites,
// verbs, extent, class identifier, advise connections and the answers of
// the OLE interfaces it carries without using them.
#include "view/ax_ctrl.h"

#include "interfaces/harbelt_ids.h"

namespace {

// Releases the held interface, if there is one, and clears the pointer. A second drop of the same
// member therefore does nothing.
template <class T>
void drop(T*& held) {
  if (held) held->Release();
  held = nullptr;
}

template <class T>
void hold(T*& held, T* given) {
  // The new reference is taken before the old one goes: if both are the same object and the old
  // reference is its last, releasing first would destroy it.
  if (given) given->AddRef();
  drop(held);
  held = given;
}

}  // namespace

// Gives back the references this file collects. The members end up null, so running it twice
// releases nothing twice.
void ax_ctrl::release_sites() {
  drop(client_site_);
  drop(advise_holder_);
  drop(view_sink_);
  drop(in_place_site_);
}

// Several bases bring their own IUnknown, so each identifier needs its own cast to reach the right
// part of the object. No reference is added here. Unlisted identifiers go to com_unknown.
IUnknown* ax_ctrl::find_interface(REFIID iid) {
  if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
  if (iid == IID_IOleControl) return static_cast<IOleControl*>(this);
  if (iid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
  if (iid == IID_IOleInPlaceObjectWindowless || iid == IID_IOleInPlaceObject)
    return static_cast<IOleInPlaceObjectWindowless*>(this);
  if (iid == IID_IDispatch) return static_cast<IDispatch*>(this);
  if (iid == IID_IPersistStreamInit || iid == IID_IPersist) return static_cast<IPersistStreamInit*>(this);
  if (iid == IID_IViewObject) return static_cast<IViewObject*>(this);
  if (iid == IID_ISnapinAXCtrl) return static_cast<ISnapinAXCtrl*>(this);
  return com_unknown::find_interface(iid);
}

// A null site just lets go of the old one. in_place_site_ is separate and stays as an earlier
// activation left it.
HRESULT ax_ctrl::SetClientSite(IOleClientSite* site) {
  hold(client_site_, site);
  return S_OK;
}

HRESULT ax_ctrl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_INVALIDARG;
  *site = client_site_;
  // The caller receives a reference of its own. With no site held the answer is S_OK and a null
  // pointer.
  if (client_site_) client_site_->AddRef();
  return S_OK;
}

// Only a site that is held hears that the window goes: the viewer's
// control has none.
HRESULT ax_ctrl::Close(DWORD) {
  if (window) {
    if (client_site_) client_site_->OnShowWindow(FALSE);
    DestroyWindow(window);
    window = nullptr;
  }
  return S_OK;
}

HRESULT ax_ctrl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
  switch (verb) {
    case OLEIVERB_SHOW:
    case OLEIVERB_HIDE:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE: return activate(verb);
    default: return E_NOTIMPL;
  }
}

// Hiding needs no site, so it comes first. The other verbs need a client site, which supplies the
// parent window and the place.
HRESULT ax_ctrl::activate(LONG verb) {
  if (verb == OLEIVERB_HIDE) {
    if (window) ShowWindow(window, SW_HIDE);
    return S_OK;
  }
  if (!client_site_) return S_OK;
  // Once the in-place site is held no second window is made: SHOW makes a hidden one visible, the
  // other two verbs change nothing.
  if (in_place_site_) {
    if (verb == OLEIVERB_SHOW && window) ShowWindow(window, SW_SHOW);
    return 0;
  }
  void* answer = nullptr;
  if (client_site_->QueryInterface(IID_IOleInPlaceSite, &answer) != S_OK || !answer) return E_FAIL;
  in_place_site_ = static_cast<IOleInPlaceSite*>(answer);
  HWND parent = nullptr;
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  // The caller of GetWindowContext must fill in the structure's size first.
  info.cb = sizeof info;
  const bool placed = in_place_site_->GetWindow(&parent) == S_OK &&
                      in_place_site_->GetWindowContext(&frame, &document, &position, &clip, &info) == S_OK;
  // Frame and document arrive with references that activation has no use for. They go before the
  // check, so the failing path gives them back too.
  drop(frame);
  drop(document);
  if (!placed) return E_FAIL;
  // create_ex passes an edge at CW_USEDEFAULT on as the size itself.
  const bool made = create_ex(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, position, nullptr, parent,
                              nullptr, nullptr, 0);
  // 0 is S_OK and 1 is S_FALSE.
  return made && window ? 0 : 1;
}

HRESULT ax_ctrl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (!verbs) return E_INVALIDARG;
  return OleRegEnumVerbs(CLSID_snapin_ax_ctrl, verbs);
}

HRESULT ax_ctrl::GetUserClassID(CLSID* id) {
  if (!id) return E_INVALIDARG;
  *id = CLSID_snapin_ax_ctrl;
  return E_NOTIMPL;
}

// The text comes from the registry entry of this class, so it depends on the control being
// registered, as do the verbs and the status bits.
HRESULT ax_ctrl::GetUserType(DWORD form, LPOLESTR* type) {
  return OleRegGetUserType(CLSID_snapin_ax_ctrl, form, type);
}

HRESULT ax_ctrl::GetMiscStatus(DWORD aspect, DWORD* status) {
  return OleRegGetMiscStatus(CLSID_snapin_ax_ctrl, aspect, status);
}

HRESULT ax_ctrl::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  // Stored before any window exists, so GetExtent returns it even for a control that was never
  // activated.
  extent_ = *size;
  if (window && in_place_site_) {
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    const bool placed = in_place_site_->GetWindowContext(&frame, &document, &position, &clip, &info) == S_OK;
    drop(frame);
    drop(document);
    // The window takes the site's rectangle, not the extent: with an extent of 5000 by 2500 and a
    // place of 0, 0, 200, 100 it becomes 200 by 100.
    if (placed)
      MoveWindow(window, position.left, position.top, position.right - position.left, position.bottom - position.top,
                 TRUE);
  }
  return S_OK;
}

HRESULT ax_ctrl::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return E_FAIL;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

HRESULT ax_ctrl::Advise(IAdviseSink* sink, DWORD* connection) {
  // The holder is made at the first Advise. Until then Unadvise and EnumAdvise answer E_FAIL.
  if (!advise_holder_) {
    const HRESULT made = CreateOleAdviseHolder(&advise_holder_);
    if (made != S_OK) return made;
  }
  return advise_holder_->Advise(sink, connection);
}

HRESULT ax_ctrl::Unadvise(DWORD connection) {
  return advise_holder_ ? advise_holder_->Unadvise(connection) : E_FAIL;
}

HRESULT ax_ctrl::EnumAdvise(IEnumSTATDATA** list) {
  return advise_holder_ ? advise_holder_->EnumAdvise(list) : E_FAIL;
}

HRESULT ax_ctrl::GetClassID(CLSID* id) {
  if (!id) return E_INVALIDARG;
  *id = CLSID_snapin_ax_ctrl;
  return S_OK;
}

HRESULT ax_ctrl::SetAdvise(DWORD, DWORD, IAdviseSink* sink) {
  // One sink is held at a time, and null lets it go. Aspect and flags are not kept, so GetAdvise
  // leaves those two outputs untouched.
  hold(view_sink_, sink);
  return S_OK;
}

HRESULT ax_ctrl::GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) {
  if (!sink) return E_POINTER;
  *sink = view_sink_;
  if (view_sink_) view_sink_->AddRef();
  return S_OK;
}
