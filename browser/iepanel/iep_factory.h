// The bar's class factory and the module's COM entry points that use it.
// Used by the module's exports and the tests.
#pragma once

#include <windows.h>

#include "base/com_unknown.h"

class iep_factory : public IClassFactory, public com_unknown {
 public:
  // Every reference of a factory counts in the module's lock count.
  iep_factory();
  ~iep_factory() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return com_unknown::query_interface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  IUnknown* find_interface(REFIID iid) override;
  IUnknown* get_self() override { return static_cast<IClassFactory*>(this); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
};

HRESULT iep_get_class_object(REFCLSID clsid, REFIID iid, void** out);
HRESULT iep_can_unload_now();
