// Interfaces of controls: the control itself, its stream initialisation, its
// windowless in-place face, connection points and the site an object is
// given, with the platform's identifiers and slot orders. Used by controls
// and their containers, a browser and its bands.
#pragma once

#include "oleidl.h"
#include "win/oleauto.h"

// Declares what a control and its container say to each other beyond plain embedding: keyboard
// handling, initial state, windowless messages, events and the site. A container initialises a
// control through IPersistStreamInit, then finds its event interfaces through
// IConnectionPointContainer and advises a sink on the IConnectionPoint it gets. The cookie from
// Advise must be kept, as Unadvise takes nothing else. IObjectWithSite is the lighter way for an
// object to reach its host.
typedef struct tagCONTROLINFO {
  ULONG cb;
  HACCEL hAccel;
  // The number of entries in hAccel; with zero the handle is not used.
  USHORT cAccel;
  DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

// Bits for CONTROLINFO::dwFlags. They tell the container that the control wants Return or Escape
// itself, so these keys should not press the default or cancel button.
typedef enum tagCTRLINFO { CTRLINFO_EATS_RETURN = 1, CTRLINFO_EATS_ESCAPE = 2 } CTRLINFO;

struct IOleControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* pMsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) = 0;
  // Calls nest: each TRUE has to be matched by a FALSE before events flow again.
  virtual HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) = 0;
};
typedef IOleControl* LPOLECONTROL;

// Derives from IPersist and not from IPersistStream, so neither pointer converts to the other
// although the methods up to GetSizeMax agree.
struct IPersistStreamInit : public IPersist {
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(LPSTREAM pStm) = 0;
  virtual HRESULT STDMETHODCALLTYPE Save(LPSTREAM pStm, BOOL fClearDirty) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
  // Sets up the default state when there is no stream to load. A fresh object gets either this
  // call or Load, not both.
  virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
};
typedef IPersistStreamInit* LPPERSISTSTREAMINIT;

struct IOleInPlaceObjectWindowless : public IOleInPlaceObject {
  // S_OK means the message was handled and *plResult holds the answer; S_FALSE leaves it to the
  // container, whose window received it.
  virtual HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** ppDropTarget) = 0;
};
typedef IOleInPlaceObjectWindowless* LPOLEINPLACEOBJECTWINDOWLESS;

WINBASEAPI const IID IID_IOleControl;                  // {B196B288-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IPersistStreamInit;           // {7FD52380-4E07-101B-AE2D-08002B2EC713}
WINBASEAPI const IID IID_IOleInPlaceObjectWindowless;  // {1C2056CC-5EF4-101B-8BC8-00AA003E3B29}

// Connection points: an object's outgoing interfaces (its events), each
// with the sinks advised to it.
typedef struct tagCONNECTDATA {
  // Enumerated with a reference added, which the caller must release.
  IUnknown* pUnk;
  DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

// Marks the start of the range and has the same value as CONNECT_E_NOCONNECTION, so a switch
// cannot list both.
#define CONNECT_E_FIRST ((HRESULT)0x80040200L)
#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)
#define CONNECT_E_OVERRIDDEN ((HRESULT)0x80040203L)

// Needed first because connection point and container refer to each other.
struct IConnectionPointContainer;

struct IEnumConnections : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG cConnections, LPCONNECTDATA rgcd, ULONG* pcFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cConnections) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** ppEnum) = 0;
};
typedef IEnumConnections* LPENUMCONNECTIONS;

struct IConnectionPoint : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
  // The connection point keeps a reference to the sink until Unadvise. If the sink also holds the
  // object, neither goes away before that call.
  virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) = 0;
};
typedef IConnectionPoint* LPCONNECTIONPOINT;

struct IEnumConnectionPoints : public IUnknown {
  // ppCP is an array with room for cConnections pointers; the caller releases those delivered.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG cConnections, LPCONNECTIONPOINT* ppCP, ULONG* pcFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cConnections) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** ppEnum) = 0;
};
typedef IEnumConnectionPoints* LPENUMCONNECTIONPOINTS;

struct IConnectionPointContainer : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};
typedef IConnectionPointContainer* LPCONNECTIONPOINTCONTAINER;

// An object that a container gives its site (a browser's bands, its
// helper objects).
struct IObjectWithSite : public IUnknown {
  // An object keeps a reference to the new site and releases the previous one. NULL detaches it,
  // which ends the cycle between object and host.
  virtual HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) = 0;
  // Queries the stored site for riid, so the result is a new reference for the caller to release.
  virtual HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) = 0;
};
typedef IObjectWithSite* LPOBJECTWITHSITE;

// The values rise with progress, so stages can be compared by order as well as for equality.
typedef enum tagREADYSTATE {
  READYSTATE_UNINITIALIZED = 0,
  READYSTATE_LOADING = 1,
  READYSTATE_LOADED = 2,
  READYSTATE_INTERACTIVE = 3,
  READYSTATE_COMPLETE = 4,
} READYSTATE;

WINBASEAPI const IID IID_IConnectionPointContainer;  // {B196B284-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IEnumConnectionPoints;      // {B196B285-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IConnectionPoint;           // {B196B286-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IEnumConnections;           // {B196B287-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IObjectWithSite;            // {FC4801A3-2BA9-11CF-A229-00AA003D7352}
