// The web browser's interfaces: IWebBrowser, IWebBrowserApp and
// IWebBrowser2 in their published slot orders, their navigation and refresh
// constants, and the identifier of its event interface DWebBrowserEvents2
// (dispatch ids in <exdispid.h>). Used by a browser's bands and by the
// browser stand-in.
#pragma once

#include <docobj.h>
#include <ole2.h>

typedef LONG_PTR SHANDLE_PTR;

typedef enum BrowserNavConstants {
  navOpenInNewWindow = 0x1,
  navNoHistory = 0x2,
  navNoReadFromCache = 0x4,
  navNoWriteToCache = 0x8,
  navAllowAutosearch = 0x10,
  navBrowserBar = 0x20,
} BrowserNavConstants;

typedef enum RefreshConstants {
  REFRESH_NORMAL = 0,
  REFRESH_IFEXPIRED = 1,
  REFRESH_COMPLETELY = 3,
} RefreshConstants;

struct IWebBrowser : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoHome() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoSearch() = 0;
  virtual HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                             VARIANT* Headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
  virtual HRESULT STDMETHODCALLTYPE Refresh2(VARIANT* Level) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Application(IDispatch** ppDisp) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** ppDisp) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Container(IDispatch** ppDisp) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Document(IDispatch** ppDisp) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL* pBool) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Type(BSTR* Type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Left(LONG* pl) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Left(LONG Left) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Top(LONG* pl) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Top(LONG Top) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Width(LONG* pl) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Width(LONG Width) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Height(LONG* pl) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Height(LONG Height) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* LocationName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* LocationURL) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* pBool) = 0;
};

struct IWebBrowserApp : public IWebBrowser {
  virtual HRESULT STDMETHODCALLTYPE Quit() = 0;
  virtual HRESULT STDMETHODCALLTYPE ClientToWindow(int* pcx, int* pcy) = 0;
  virtual HRESULT STDMETHODCALLTYPE PutProperty(BSTR Property, VARIANT vtValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR Property, VARIANT* pvtValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* pHWND) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FullName(BSTR* FullName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Path(BSTR* Path) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* pBool) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL* pBool) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusText(BSTR* StatusText) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusText(BSTR StatusText) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToolBar(int* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ToolBar(int Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL* pbFullScreen) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL bFullScreen) = 0;
};

struct IWebBrowser2 : public IWebBrowserApp {
  virtual HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                              VARIANT* PostData, VARIANT* Headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                                           VARIANT* pvaOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* plReadyState) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL* pbOffline) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL bOffline) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* pbSilent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL bSilent) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL bRegister) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL bRegister) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL* pbRegister) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL bRegister) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL Value) = 0;
};

WINBASEAPI const IID IID_IWebBrowser;            // {EAB22AC1-30C1-11CF-A7EB-0000C05BAE0B}
WINBASEAPI const IID IID_IWebBrowserApp;         // {0002DF05-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IWebBrowser2;           // {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
WINBASEAPI const IID DIID_DWebBrowserEvents2;     // {34A715A0-6587-11D0-924A-0020AFC7AC4D}
