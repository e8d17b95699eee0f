// The Active Scripting interfaces in their published slot orders: the script
// engine (IActiveScript, and IActiveScriptParse in its 64-bit form, whose
// source cookie is pointer-sized), the host's site and site window, and the
// error record an engine hands to the site. Used by script hosts and by the
// VBScript engine module.
#pragma once

#include <ole2.h>

typedef enum tagSCRIPTSTATE {
  SCRIPTSTATE_UNINITIALIZED = 0,
  SCRIPTSTATE_STARTED = 1,
  SCRIPTSTATE_CONNECTED = 2,
  SCRIPTSTATE_DISCONNECTED = 3,
  SCRIPTSTATE_CLOSED = 4,
  SCRIPTSTATE_INITIALIZED = 5,
} SCRIPTSTATE;

typedef enum tagSCRIPTTHREADSTATE {
  SCRIPTTHREADSTATE_NOTINSCRIPT = 0,
  SCRIPTTHREADSTATE_RUNNING = 1,
} SCRIPTTHREADSTATE;

typedef DWORD SCRIPTTHREADID;
#define SCRIPTTHREADID_CURRENT ((SCRIPTTHREADID)-1)
#define SCRIPTTHREADID_BASE ((SCRIPTTHREADID)-2)
#define SCRIPTTHREADID_ALL ((SCRIPTTHREADID)-3)

#define SCRIPTITEM_ISVISIBLE 0x00000002
#define SCRIPTITEM_ISSOURCE 0x00000004
#define SCRIPTITEM_GLOBALMEMBERS 0x00000008
#define SCRIPTITEM_ISPERSISTENT 0x00000040
#define SCRIPTITEM_CODEONLY 0x00000200
#define SCRIPTITEM_NOCODE 0x00000400

#define SCRIPTINFO_IUNKNOWN 0x00000001
#define SCRIPTINFO_ITYPEINFO 0x00000002

#define SCRIPTTEXT_DELAYEXECUTION 0x00000001
#define SCRIPTTEXT_ISVISIBLE 0x00000002
#define SCRIPTTEXT_ISEXPRESSION 0x00000020
#define SCRIPTTEXT_ISPERSISTENT 0x00000040
#define SCRIPTTEXT_HOSTMANAGESSOURCE 0x00000080

#define SCRIPTINTERRUPT_DEBUG 0x00000001
#define SCRIPTINTERRUPT_RAISEEXCEPTION 0x00000002

// The layer's own engine property (IActiveScriptProperty): the most the
// strings of the engine's values may hold together, in bytes (VT_I4 or
// VT_UI4; 0 for no bound).
#define SCRIPTPROP_HB_VALUEMEMORY 0x48420001

#ifndef SCRIPT_E_REPORTED
#define SCRIPT_E_REPORTED ((HRESULT)0x80020101L)
#endif

struct IActiveScriptError : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetExceptionInfo(EXCEPINFO* pexcepinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSourcePosition(DWORD* pdwSourceContext, ULONG* pulLineNumber,
                                                      LONG* plCharacterPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSourceLineText(BSTR* pbstrSourceLine) = 0;
};

struct IActiveScriptSite : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetLCID(LCID* plcid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown** ppiunkItem,
                                                ITypeInfo** ppti) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* pbstrVersion) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT* pvarResult, const EXCEPINFO* pexcepinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE ssScriptState) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* pscripterror) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnEnterScript() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnLeaveScript() = 0;
};

struct IActiveScriptSiteWindow : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
};

struct IActiveScript : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetScriptSite(IActiveScriptSite* pass) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScriptSite(REFIID riid, void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetScriptState(SCRIPTSTATE ss) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScriptState(SCRIPTSTATE* pssState) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddNamedItem(LPCOLESTR pstrName, DWORD dwFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddTypeLib(REFGUID rguidTypeLib, DWORD dwMajor, DWORD dwMinor,
                                               DWORD dwFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScriptDispatch(LPCOLESTR pstrItemName, IDispatch** ppdisp) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentScriptThreadID(SCRIPTTHREADID* pstidThread) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScriptThreadID(DWORD dwWin32ThreadId, SCRIPTTHREADID* pstidThread) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScriptThreadState(SCRIPTTHREADID stidThread,
                                                         SCRIPTTHREADSTATE* pstsState) = 0;
  virtual HRESULT STDMETHODCALLTYPE InterruptScriptThread(SCRIPTTHREADID stidThread, const EXCEPINFO* pexcepinfo,
                                                          DWORD dwFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IActiveScript** ppscript) = 0;
};

struct IActiveScriptParse : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddScriptlet(LPCOLESTR pstrDefaultName, LPCOLESTR pstrCode,
                                                 LPCOLESTR pstrItemName, LPCOLESTR pstrSubItemName,
                                                 LPCOLESTR pstrEventName, LPCOLESTR pstrDelimiter,
                                                 DWORDLONG dwSourceContextCookie, ULONG ulStartingLineNumber,
                                                 DWORD dwFlags, BSTR* pbstrName, EXCEPINFO* pexcepinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE ParseScriptText(LPCOLESTR pstrCode, LPCOLESTR pstrItemName,
                                                    IUnknown* punkContext, LPCOLESTR pstrDelimiter,
                                                    DWORDLONG dwSourceContextCookie, ULONG ulStartingLineNumber,
                                                    DWORD dwFlags, VARIANT* pvarResult, EXCEPINFO* pexcepinfo) = 0;
};

struct IActiveScriptProperty : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProperty(DWORD dwProperty, VARIANT* pvarIndex,
                                                VARIANT* pvarValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(DWORD dwProperty, VARIANT* pvarIndex,
                                                VARIANT* pvarValue) = 0;
};

WINBASEAPI const IID IID_IActiveScript;             // {BB1A2AE1-A4F9-11CF-8F20-00805F2CD064}
WINBASEAPI const IID IID_IActiveScriptParse;        // {C7EF7658-E1EE-480E-97EA-D52CB4D76D17}
WINBASEAPI const IID IID_IActiveScriptSite;         // {DB01A1E3-A42B-11CF-8F20-00805F2CD064}
WINBASEAPI const IID IID_IActiveScriptSiteWindow;   // {D10F6761-83E9-11CF-8F20-00805F2CD064}
WINBASEAPI const IID IID_IActiveScriptError;        // {EAE1BA61-A4ED-11CF-8F20-00805F2CD064}
WINBASEAPI const IID IID_IActiveScriptProperty;     // {4954E0D0-FBC7-11D1-8410-006008C3FBFC}
