// The site objects of a hosted control: client site, in-place site, and the
// frame and document windows handed out with the window context.
#include "container_site.h"

namespace hb::host {

// The four interfaces form a single inheritance chain ending in IOleInPlaceFrame, so one pointer
// answers for each of them, and the same class can serve as frame or as document window.
HRESULT container_window::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
      riid == IID_IOleInPlaceFrame)
    *ppv = static_cast<IOleInPlaceFrame*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG container_window::Release() {
  // The new count goes into a local because no member may be read once the object has deleted
  // itself.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT container_window::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = window_;
  return S_OK;
}

container_site::container_site(HWND pane, HWND frame) : pane_(pane), frame_(frame) {
  GetClientRect(pane, &position_);
}

HRESULT container_site::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Both bases carry an IUnknown. It is answered through the client site alone, since COM identity
  // needs the same pointer on every query.
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) *ppv = static_cast<IOleClientSite*>(this);
  if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *ppv = static_cast<IOleInPlaceSite*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG container_site::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT container_site::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  if (ppmk) *ppmk = nullptr;
  return E_NOTIMPL;
}

HRESULT container_site::GetContainer(IOleContainer** ppContainer) {
  // The out pointer is cleared even on failure, so a caller that ignores the result finds null and
  // not a stale pointer.
  if (ppContainer) *ppContainer = nullptr;
  return E_NOINTERFACE;
}

HRESULT container_site::ShowObject() {
  record("ShowObject");
  return S_OK;
}

HRESULT container_site::OnShowWindow(BOOL fShow) {
  // The flag is written as a number: TRUE gives "OnShowWindow 1".
  record("OnShowWindow " + std::to_string(fShow));
  return S_OK;
}

HRESULT container_site::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  record("GetWindow");
  *phwnd = pane_;
  return S_OK;
}

// S_OK lets the control go on to activate in place; S_FALSE would refuse it.
HRESULT container_site::CanInPlaceActivate() {
  record("CanInPlaceActivate");
  return S_OK;
}

HRESULT container_site::OnInPlaceActivate() {
  record("OnInPlaceActivate");
  return S_OK;
}

HRESULT container_site::OnUIActivate() {
  record("OnUIActivate");
  return S_OK;
}

HRESULT container_site::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                         LPRECT lprcPosRect, LPRECT lprcClipRect,
                                         LPOLEINPLACEFRAMEINFO lpFrameInfo) {
  // Checked before anything is allocated, so a rejected call leaves no window object behind. The
  // frame info is not required here.
  if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect) return E_POINTER;
  record("GetWindowContext");
  *ppFrame = new container_window(frame_);
  *ppDoc = new container_window(pane_);
  *lprcPosRect = position_;
  *lprcClipRect = position_;
  // With a null table and a count of 0, the control has no container accelerators to look up.
  if (lpFrameInfo) {
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = frame_;
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

HRESULT container_site::OnUIDeactivate(BOOL) {
  record("OnUIDeactivate");
  return S_OK;
}

HRESULT container_site::OnInPlaceDeactivate() {
  record("OnInPlaceDeactivate");
  return S_OK;
}

// Notes the request without storing the rectangle: GetWindowContext goes on handing out position_.
HRESULT container_site::OnPosRectChange(LPCRECT lprcPosRect) {
  if (!lprcPosRect) return E_POINTER;
  record("OnPosRectChange");
  return S_OK;
}

}  // namespace hb::host
