// Interfaces of controls: the control itself, its stream initialisation and
// its windowless in-place face, with the platform's identifiers and slot
// orders. Used by controls and their containers.
#pragma once

#include "oleidl.h"
#include "win/oleauto.h"

typedef struct tagCONTROLINFO {
  ULONG cb;
  HACCEL hAccel;
  USHORT cAccel;
  DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

typedef enum tagCTRLINFO { CTRLINFO_EATS_RETURN = 1, CTRLINFO_EATS_ESCAPE = 2 } CTRLINFO;

struct IOleControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* pMsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) = 0;
};
typedef IOleControl* LPOLECONTROL;

struct IPersistStreamInit : public IPersist {
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(LPSTREAM pStm) = 0;
  virtual HRESULT STDMETHODCALLTYPE Save(LPSTREAM pStm, BOOL fClearDirty) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
};
typedef IPersistStreamInit* LPPERSISTSTREAMINIT;

struct IOleInPlaceObjectWindowless : public IOleInPlaceObject {
  virtual HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** ppDropTarget) = 0;
};
typedef IOleInPlaceObjectWindowless* LPOLEINPLACEOBJECTWINDOWLESS;

WINBASEAPI const IID IID_IOleControl;                  // {B196B288-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IPersistStreamInit;           // {7FD52380-4E07-101B-AE2D-08002B2EC713}
WINBASEAPI const IID IID_IOleInPlaceObjectWindowless;  // {1C2056CC-5EF4-101B-8BC8-00AA003E3B29}
