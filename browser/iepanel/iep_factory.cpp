// The bar's class factory, DllGetClassObject and DllCanUnloadNow.
#include "iep_factory.h"

#include <new>

#include "ie_harbelt_plugin.h"
#include "module_state.h"

// Counts the factory's first reference, which AddRef never sees. From then on AddRef and Release
// move the module's lock count together with the object's own, so a factory held by a client keeps
// the module loaded.
iep_factory::iep_factory() {
  module_lock();  // the reference the object starts with
}

iep_factory::~iep_factory() = default;

ULONG STDMETHODCALLTYPE iep_factory::AddRef() {
  module_lock();
  return com_unknown::add_ref();
}

ULONG STDMETHODCALLTYPE iep_factory::Release() {
  module_unlock();
  return com_unknown::release();
}

IUnknown* iep_factory::find_interface(REFIID iid) {
  if (iid == IID_IClassFactory || iid == IID_IUnknown) return static_cast<IClassFactory*>(this);
  return nullptr;
}

HRESULT STDMETHODCALLTYPE iep_factory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  if (outer) return CLASS_E_NOAGGREGATION;
  *out = nullptr;
  auto* band = new (std::nothrow) ie_harbelt_plugin();
  if (!band) return E_OUTOFMEMORY;
  // The new band starts with one reference and a successful query adds the caller's; the release
  // below leaves just that one.
  const HRESULT hr = band->QueryInterface(iid, out);
  // Without the interface this release destroys the band.
  band->Release();
  return hr;
}

// Locks and unlocks must pair up: the count is an unsigned 16-bit number, so one unlock too many
// at 0 wraps to 65535 and module_can_unload stays false.
HRESULT STDMETHODCALLTYPE iep_factory::LockServer(BOOL lock) {
  if (lock)
    module_lock();
  else
    module_unlock();
  return S_OK;
}

HRESULT iep_get_class_object(REFCLSID, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  log_context trace(module_trace());
  trace.set_object("global");
  log_context::operation op(trace, "DllGetClassObject");
  auto* factory = new (std::nothrow) iep_factory();
  trace.trace("Creating class factory", nullptr, factory != nullptr);
  if (!factory) return E_OUTOFMEMORY;
  // The factory starts at 1, a successful query makes it 2, and the release leaves the caller's 1;
  // after a failed query the release destroys it.
  const HRESULT hr = factory->QueryInterface(iid, out);
  trace.trace_reason("Quering interface", nullptr, SUCCEEDED(hr), static_cast<DWORD>(hr));
  factory->Release();
  // The caller gets one fixed error for any failed query; the query's own code is kept only in the
  // trace.
  return SUCCEEDED(hr) ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT iep_can_unload_now() {
  return module_can_unload() ? S_OK : S_FALSE;
}
