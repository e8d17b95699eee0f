// The COM server's class factory and the logic of its exports (DllGetClassObject, DllCanUnloadNow).
#include "base/com_module.h"

IUnknown* class_factory::find_interface(REFIID iid) {
  if (iid == IID_IClassFactory || iid == IID_IClassFactory2) return static_cast<IClassFactory2*>(this);
  return com_unknown::find_interface(iid);
}

HRESULT class_factory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (clsid_ == GUID_NULL) return E_FAIL;
  com_module* m = get_com_module();
  if (!m) return E_UNEXPECTED;
  com_unknown* object = m->create_object(clsid_);
  if (!object) return CLASS_E_CLASSNOTAVAILABLE;
  if (!outer) {
    // A failed query leaves the count at 0: the object goes away.
    HRESULT hr = object->query_interface(iid, out);
    object->release();
    return hr;
  }
  if (object->accept_outer(outer) && iid == IID_IUnknown) {
    *out = object->get_self();
    return S_OK;
  }
  object->release();
  return CLASS_E_NOAGGREGATION;
}

HRESULT class_factory::LockServer(BOOL lock) {
  if (!get_com_module()) return E_UNEXPECTED;
  if (lock) com_module::lock(false);
  else com_module::unlock(false);
  return S_OK;
}

HRESULT class_factory::GetLicInfo(LICINFO*) { return E_NOTIMPL; }

HRESULT class_factory::RequestLicKey(DWORD, BSTR*) { return E_NOTIMPL; }

HRESULT class_factory::CreateInstanceLic(IUnknown* outer, IUnknown*, REFIID iid, BSTR, void** out) {
  return CreateInstance(outer, iid, out);
}

HRESULT com_can_unload_now() {
  com_module* m = get_com_module();
  if (!m) return E_UNEXPECTED;
  return m->live_objects() > 0 || m->locks() > 0 ? S_FALSE : S_OK;
}

HRESULT com_get_class_object(REFCLSID clsid, REFIID iid, void** out) {
  auto* factory = new class_factory(clsid);
  HRESULT hr = factory->query_interface(iid, out);
  factory->release();
  return hr;
}

HRESULT com_register_server(com_registration_hook hook) {
  com_module* m = get_com_module();
  if (!m) return E_UNEXPECTED;
  if (!m->register_all()) return SELFREG_E_CLASS;
  return hook ? hook() : S_OK;
}

HRESULT com_unregister_server(com_registration_hook hook) {
  com_module* m = get_com_module();
  if (!m) return E_UNEXPECTED;
  if (!m->unregister_all()) return SELFREG_E_CLASS;
  return hook ? hook() : S_OK;
}
