// The bar's sink of the browser's DWebBrowserEvents2: connects to the
// browser's connection point and turns the events of interest into calls.
// The band derives from it.
#pragma once

#include <exdisp.h>
#include <ocidl.h>
#include <windows.h>

#include "base/com_unknown.h"
#include "log_context.h"

class ie_event_handler : public IDispatch, public com_unknown {
 public:
  ie_event_handler();
  ~ie_event_handler() override;

  IUnknown* find_interface(REFIID iid) override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* arg_error) override;

  // Connects to the browser's events; S_OK whatever the steps gave.
  virtual HRESULT advise(IWebBrowser2* browser);
  virtual bool unadvise();
  virtual void on_before_navigate(const OLECHAR* url) {}
  virtual void on_navigate_complete(const OLECHAR* url) {}
  virtual void on_document_complete(const OLECHAR* url) {}
  virtual void on_link_change(const OLECHAR* url) {}
  virtual void reserved() {}

 protected:
  IWebBrowser2* browser_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  log_context sink_trace_;
};

// The text of an event argument passed by reference, when it refers to a
// BSTR; null otherwise (also for a reference without a target).
const OLECHAR* referred_text(const VARIANT& argument);
