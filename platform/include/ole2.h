// OLE: the object, document and control interfaces (<objidl.h>,
// <oleidl.h>, <ocidl.h>) and the functions over them: advise holders, the
// registry entries of a class (verbs, user types, status bits), streams over
// global memory and the release of storage mediums.
#pragma once

#include "objidl.h"
#include "oleidl.h"
#include "ocidl.h"

// Advise holder: keeps the sinks of an object and tells them of its renames,
// saves and closes.
WINBASEAPI HRESULT WINAPI CreateOleAdviseHolder(IOleAdviseHolder** ppOAHolder);

// HKEY_CLASSES_ROOT\CLSID\{...}: "Verb\<n>" = "name,menu flags,verb attributes";
// "AuxUserType\<form>" else the key's own value (the full type name);
// "MiscStatus\<aspect>" else "MiscStatus" itself.
WINBASEAPI HRESULT WINAPI OleRegEnumVerbs(REFCLSID clsid, IEnumOLEVERB** ppenum);
WINBASEAPI HRESULT WINAPI OleRegGetUserType(REFCLSID clsid, DWORD dwFormOfType, LPOLESTR* pszUserType);
WINBASEAPI HRESULT WINAPI OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus);

// A stream over a global memory block; a null block makes a new one.
WINBASEAPI HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
WINBASEAPI HRESULT WINAPI GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);

WINBASEAPI void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium);

// Drag and drop. A window's drop target is kept (with a reference) until
// RevokeDragDrop or the window's end; the thread must have called
// OleInitialize. DoDragDrop runs a modal loop that follows the mouse and
// the keys until the source drops or cancels.
WINBASEAPI HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget);
WINBASEAPI HRESULT WINAPI RevokeDragDrop(HWND hwnd);
WINBASEAPI HRESULT WINAPI DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects,
                                     LPDWORD pdwEffect);
