// COM basics: GUID helpers, the root interfaces, in-process class creation
// through the registry, task memory and apartment set-up.
#pragma once

#include "win/types.h"
#include "win/errors.h"

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

// Interfaces are abstract classes with the platform's slot order.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;

typedef struct tagLICINFO {
  LONG cbLicInfo;
  BOOL fRuntimeKeyAvail;
  BOOL fLicVerified;
} LICINFO, *LPLICINFO;

struct IClassFactory2 : public IClassFactory {
  virtual HRESULT STDMETHODCALLTYPE GetLicInfo(LICINFO* pLicInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestLicKey(DWORD dwReserved, BSTR* pBstrKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateInstanceLic(IUnknown* pUnkOuter, IUnknown* pUnkReserved, REFIID riid,
                                                      BSTR bstrKey, PVOID* ppvObj) = 0;
};
typedef IClassFactory2* LPCLASSFACTORY2;

WINBASEAPI const GUID GUID_NULL;
WINBASEAPI const IID IID_NULL;
WINBASEAPI const CLSID CLSID_NULL;
WINBASEAPI const IID IID_IUnknown;        // {00000000-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IClassFactory;   // {00000001-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IClassFactory2;  // {B196B28F-BAB4-101A-B69C-00AA00341D07}
WINBASEAPI const IID IID_IDispatch;       // {00020400-0000-0000-C000-000000000046}

typedef enum tagCLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_INPROC_SERVER16 = 0x8,
  CLSCTX_REMOTE_SERVER = 0x10,
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef enum tagCOINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
} COINIT;

#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)

// The exports an in-process server offers.
typedef HRESULT(STDMETHODCALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDMETHODCALLTYPE* LPFNCANUNLOADNOW)(void);

WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID pvReserved);
WINBASEAPI HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
WINBASEAPI void WINAPI CoUninitialize(void);
WINBASEAPI HRESULT WINAPI OleInitialize(LPVOID pvReserved);
WINBASEAPI void WINAPI OleUninitialize(void);

WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
WINBASEAPI LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv);

WINBASEAPI HRESULT WINAPI CoCreateGuid(GUID* pguid);
WINBASEAPI HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
WINBASEAPI HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
WINBASEAPI int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
WINBASEAPI HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
WINBASEAPI HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
WINBASEAPI HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);

// In-process servers only: HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names
// the module; its DllGetClassObject gives the class object.
WINBASEAPI HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                           LPVOID* ppv);
WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                           LPVOID* ppv);
// Frees the servers whose DllCanUnloadNow answers S_OK.
WINBASEAPI void WINAPI CoFreeUnusedLibraries(void);
