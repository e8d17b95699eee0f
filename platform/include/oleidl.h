// Interfaces of OLE documents and in-place activation: objects and their
// client sites, windows, in-place objects, sites, frames, advise holders,
// verbs and views, with the platform's identifiers and slot orders. Used by
// controls, their containers and the OLE functions (<ole2.h>).
#pragma once

#include "objidl.h"

// GetContainer below only takes a pointer to this type, so a declaration is enough here; code that
// calls the container's methods needs its full definition.
struct IOleContainer;

typedef HGLOBAL HOLEMENU;
typedef RECT BORDERWIDTHS;
typedef LPRECT LPBORDERWIDTHS;
typedef const RECT* LPCBORDERWIDTHS;

// Counts of popup menus in the six groups of a shared menu bar, which alternate between container
// (0, 2, 4) and object (1, 3, 5). With container counts 1, 1 and 1 and an object that inserts two
// menus in group 1, the object's group 3 starts at position 1 + 2 + 1 = 4.
typedef struct tagOleMenuGroupWidths { LONG width[6]; } OLEMENUGROUPWIDTHS, *LPOLEMENUGROUPWIDTHS;

// Filled by the container in GetWindowContext. The caller sets cb first; the accelerator table
// stays the container's, and the object uses it to recognise the container's keys.
typedef struct tagOIFI {
  UINT cb;
  BOOL fMDIApp;
  HWND hwndFrame;
  HACCEL haccel;
  UINT cAccelEntries;
} OLEINPLACEFRAMEINFO, *LPOLEINPLACEFRAMEINFO;

// One entry from IEnumOLEVERB. The name is task memory that passes to whoever called Next, who
// frees it with CoTaskMemFree; fuFlags holds menu flags and grfAttribs a combination of
// OLEVERBATTRIB bits.
typedef struct tagOLEVERB {
  LONG lVerb;
  LPOLESTR lpszVerbName;
  DWORD fuFlags;
  DWORD grfAttribs;
} OLEVERB, *LPOLEVERB;

// Bits, not alternatives: a verb that has both attributes carries 3.
typedef enum tagOLEVERBATTRIB { OLEVERBATTRIB_NEVERDIRTIES = 1, OLEVERBATTRIB_ONCONTAINERMENU = 2 } OLEVERBATTRIB;

// The predefined verbs that change an object's state are negative, which leaves the positive
// numbers to each object's own verbs. DoVerb therefore takes a signed LONG.
#define OLEIVERB_PRIMARY (0L)
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLEIVERB_DISCARDUNDOSTATE (-6L)

typedef enum tagUSERCLASSTYPE { USERCLASSTYPE_FULL = 1, USERCLASSTYPE_SHORT = 2, USERCLASSTYPE_APPNAME = 3 } USERCLASSTYPE;
typedef enum tagOLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 } OLECLOSE;
typedef enum tagOLEGETMONIKER {
  OLEGETMONIKER_ONLYIFTHERE = 1,
  OLEGETMONIKER_FORCEASSIGN = 2,
  OLEGETMONIKER_UNASSIGN = 3,
  OLEGETMONIKER_TEMPFORUSER = 4,
} OLEGETMONIKER;
// The object's full moniker is the container's moniker composed with the object's relative one, so
// a change of either makes the full one stale.
typedef enum tagOLEWHICHMK { OLEWHICHMK_CONTAINER = 1, OLEWHICHMK_OBJREL = 2, OLEWHICHMK_OBJFULL = 3 } OLEWHICHMK;

// Bits reported together in the DWORD of GetMiscStatus: an object that is inside-out and activates
// when visible reports 0x80 | 0x100 = 0x180. Test single bits rather than comparing the whole
// value.
typedef enum tagOLEMISC {
  OLEMISC_RECOMPOSEONRESIZE = 0x1,
  OLEMISC_ONLYICONIC = 0x2,
  OLEMISC_INSERTNOTREPLACE = 0x4,
  OLEMISC_STATIC = 0x8,
  OLEMISC_CANTLINKINSIDE = 0x10,
  OLEMISC_CANLINKBYOLE1 = 0x20,
  OLEMISC_ISLINKOBJECT = 0x40,
  OLEMISC_INSIDEOUT = 0x80,
  OLEMISC_ACTIVATEWHENVISIBLE = 0x100,
  OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200,
  OLEMISC_INVISIBLEATRUNTIME = 0x400,
  OLEMISC_ALWAYSRUN = 0x800,
  OLEMISC_ACTSLIKEBUTTON = 0x1000,
  OLEMISC_ACTSLIKELABEL = 0x2000,
  OLEMISC_NOUIACTIVATE = 0x4000,
  OLEMISC_ALIGNABLE = 0x8000,
  OLEMISC_SIMPLEFRAME = 0x10000,
  OLEMISC_SETCLIENTSITEFIRST = 0x20000,
  OLEMISC_IMEMODE = 0x40000,
} OLEMISC;

// The top bit tells failure from success, so compare whole values: 0x80040180 (no registered
// verbs) and 0x00040180 (invalid verb, yet a success) share their low word. SUCCEEDED lets the
// latter through.
#define OLEOBJ_E_NOREGVERBS ((HRESULT)0x80040180L)
#define OLEOBJ_E_INVALIDVERB ((HRESULT)0x80040181L)
#define OLEOBJ_S_INVALIDVERB ((HRESULT)0x00040180L)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)
#define OLE_E_NOT_INPLACEACTIVE ((HRESULT)0x80040010L)
#define OLE_E_CANT_BINDTOSOURCE ((HRESULT)0x8004000AL)
// A success code with which an object sends its caller to the registry for verbs, user type or
// status. Check for it before using the output, since SUCCEEDED alone doesn't tell it from a real
// answer.
#define OLE_S_USEREG ((HRESULT)0x00040000L)
#define INPLACE_E_NOTOOLSPACE ((HRESULT)0x800401A1L)

// Next gives S_OK only when it delivers the full celt entries; asking for 5 with 3 left yields 3
// and S_FALSE. The count pointer may be null only when celt is 1. Slot order is the binary
// contract here and in the interfaces below, so methods can't be moved or inserted.
struct IEnumOLEVERB : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, LPOLEVERB rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumOLEVERB** ppenum) = 0;
};
typedef IEnumOLEVERB* LPENUMOLEVERB;

// An object can forward its own Advise, Unadvise and EnumAdvise to a holder and call the SendOn
// methods when something happens; the holder passes each event to its registered sinks. The token
// from Advise is what Unadvise needs later.
struct IOleAdviseHolder : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvise, DWORD* pdwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendOnRename(IMoniker* pmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendOnSave() = 0;
  virtual HRESULT STDMETHODCALLTYPE SendOnClose() = 0;
};
typedef IOleAdviseHolder* LPOLEADVISEHOLDER;

// The container's side of one embedded object. The object calls back through it, for example
// SaveObject while it is closing with unsaved changes. Interfaces handed out through the pointers
// carry a reference that the caller releases.
struct IOleClientSite : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SaveObject() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL fShow) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() = 0;
};
typedef IOleClientSite* LPOLECLIENTSITE;

struct IOleObject : public IUnknown {
  // The object holds a reference to its site while the site's owner holds the object, so the
  // container passes null at teardown to break the cycle.
  virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) = 0;
  // lprcPosRect is in the client coordinates of hwndParent. The verb may activate the object in
  // place, in which case calls come back into the site before this one returns.
  virtual HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                                           HWND hwndParent, LPCRECT lprcPosRect) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) = 0;
  virtual HRESULT STDMETHODCALLTYPE Update() = 0;
  // S_OK means current and S_FALSE means stale; both pass SUCCEEDED, so compare with S_OK.
  virtual HRESULT STDMETHODCALLTYPE IsUpToDate() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) = 0;
  // The string is task memory that the caller frees with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) = 0;
  // Sizes are in hundredths of a millimetre, not pixels: at 96 dots per inch, 96 pixels are one
  // inch, or 2540 units.
  virtual HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
  virtual HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* pLogpal) = 0;
};
typedef IOleObject* LPOLEOBJECT;

struct IOleWindow : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) = 0;
};
typedef IOleWindow* LPOLEWINDOW;

// The container's handle on an active object. InPlaceDeactivate also ends UI activation, while
// UIDeactivate removes only the menus and tools and leaves the object active in place.
struct IOleInPlaceObject : public IOleWindow {
  virtual HRESULT STDMETHODCALLTYPE InPlaceDeactivate() = 0;
  virtual HRESULT STDMETHODCALLTYPE UIDeactivate() = 0;
  // The object shows only where the two rectangles overlap: position (10,10)-(110,60) with clip
  // (0,0)-(80,100) leaves (10,10)-(80,60) visible, while its scaling still follows the full
  // position.
  virtual HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReactivateAndUndo() = 0;
};
typedef IOleInPlaceObject* LPOLEINPLACEOBJECT;

// Declared ahead because the active object and the UI window refer to each other.
struct IOleInPlaceUIWindow;

struct IOleInPlaceActiveObject : public IOleWindow {
  // S_OK means the key was consumed and S_FALSE that the container should go on with it.
  virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) = 0;
  // Called when the frame or document window changes size; the object then negotiates its tool
  // space again through pUIWindow.
  virtual HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                                 BOOL fFrameWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
};
typedef IOleInPlaceActiveObject* LPOLEINPLACEACTIVEOBJECT;

// Border widths are thicknesses at each edge, not coordinates: left 0, top 30, right 0, bottom 0
// inside a 400 by 300 border leaves (0,30)-(400,300). RequestBorderSpace only asks; SetBorderSpace
// takes the space.
struct IOleInPlaceUIWindow : public IOleWindow {
  virtual HRESULT STDMETHODCALLTYPE GetBorder(LPRECT lprectBorder) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) = 0;
};
typedef IOleInPlaceUIWindow* LPOLEINPLACEUIWINDOW;

// Menu merging has an order: InsertMenus adds the container's groups, the object adds its own, and
// SetMenu installs the result. On deactivation the object takes its menus out before RemoveMenus
// lets the container remove its own.
struct IOleInPlaceFrame : public IOleInPlaceUIWindow {
  virtual HRESULT STDMETHODCALLTYPE InsertMenus(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU hmenuShared) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR pszStatusText) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
  virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg, WORD wID) = 0;
};
typedef IOleInPlaceFrame* LPOLEINPLACEFRAME;

// Calls follow the activation: CanInPlaceActivate, OnInPlaceActivate, OnUIActivate, then
// OnUIDeactivate and OnInPlaceDeactivate on the way back. A refusal by CanInPlaceActivate is
// S_FALSE, which SUCCEEDED doesn't catch.
struct IOleInPlaceSite : public IOleWindow {
  virtual HRESULT STDMETHODCALLTYPE CanInPlaceActivate() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnInPlaceActivate() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnUIActivate() = 0;
  // The document window comes back null when it is the same as the frame, so check it before use.
  // The caller releases the interfaces it receives.
  virtual HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                     LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                     LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE Scroll(SIZE scrollExtant) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL fUndoable) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() = 0;
  virtual HRESULT STDMETHODCALLTYPE DiscardUndoState() = 0;
  virtual HRESULT STDMETHODCALLTYPE DeactivateAndUndo() = 0;
  // The object asks here and moves only when the container answers with SetObjectRects, which may
  // arrive before this call returns.
  virtual HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) = 0;
};
typedef IOleInPlaceSite* LPOLEINPLACESITE;

struct IViewObject : public IUnknown {
  // pfnContinue, when given, is called during long drawing with dwContinue passed through
  // unchanged; a FALSE answer stops the drawing.
  virtual HRESULT STDMETHODCALLTYPE Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                         HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                                         BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR dwContinue),
                                         ULONG_PTR dwContinue) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                                HDC hicTargetDev, LOGPALETTE** ppColorSet) = 0;
  // The token returned is what Unfreeze needs; until then Draw keeps showing the frozen picture.
  virtual HRESULT STDMETHODCALLTYPE Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unfreeze(DWORD dwFreeze) = 0;
  // A view keeps a single sink, so a new one replaces the old and null ends the connection; hence
  // no token, unlike IOleObject::Advise.
  virtual HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) = 0;
};
typedef IViewObject* LPVIEWOBJECT;

// Drag and drop: the source that decides how a drag goes on and what the
// cursor shows, and the target a window registers for drops.
typedef DWORD DROPEFFECT;
// Bits, so a source can allow copy and move as 3. A scrolling target adds the top bit, making a
// copy 0x80000001; mask it off before comparing.
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

// The Alt key in a drag's key state (beside MK_LBUTTON, MK_SHIFT, ...).
#define MK_ALT 0x20

// Both ways a drag ends are success codes, so SUCCEEDED can't tell a drop from a cancel.
#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)

// QueryContinueDrag answers S_OK to go on, or DRAGDROP_S_DROP or DRAGDROP_S_CANCEL to end the
// loop. GiveFeedback can answer DRAGDROP_S_USEDEFAULTCURSORS instead of setting a cursor itself.
struct IDropSource : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
  virtual HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) = 0;
};
typedef IDropSource* LPDROPSOURCE;

// After DragEnter come DragOver calls, then either DragLeave or Drop. DragOver brings no data
// object, so a target keeps what it learned in DragEnter and lets go of it at either end. Points
// are in screen coordinates; pdwEffect brings the allowed effects in and takes the chosen one out.
struct IDropTarget : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                              DWORD* pdwEffect) = 0;
  virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
  virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
  virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
};
typedef IDropTarget* LPDROPTARGET;

// Declarations only; the values are defined once elsewhere. An identifier stands for the exact
// slot order above, so the two must not change apart.
WINBASEAPI const IID IID_IDropSource;              // {00000121-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IDropTarget;              // {00000122-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleAdviseHolder;         // {00000111-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IEnumOLEVERB;             // {00000104-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleClientSite;           // {00000118-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleObject;               // {00000112-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleWindow;               // {00000114-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleInPlaceObject;        // {00000113-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleInPlaceActiveObject;  // {00000117-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleInPlaceUIWindow;      // {00000115-0000-0000-C000-000000000046}
// An object that answers this identifier in QueryInterface should also answer those of the UI
// window and the plain window, its bases.
WINBASEAPI const IID IID_IOleInPlaceFrame;         // {00000116-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IOleInPlaceSite;          // {00000119-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IViewObject;              // {0000010D-0000-0000-C000-000000000046}
