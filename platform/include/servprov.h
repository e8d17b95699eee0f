// The service provider: an object that hands out services by their service
// id, and the service id under which a browser's site gives its web browser.
// Used by a browser's bands and by the browser stand-in.
#pragma once

#include <objidl.h>

struct IServiceProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryService(REFGUID guidService, REFIID riid, void** ppvObject) = 0;
};
typedef IServiceProvider* LPSERVICEPROVIDER;

WINBASEAPI const IID IID_IServiceProvider;  // {6D5140C1-7436-11CE-8034-00AA006009FA}
// The web browser's application object; the same value as IID_IWebBrowserApp.
WINBASEAPI const GUID SID_SWebBrowserApp;   // {0002DF05-0000-0000-C000-000000000046}
