// The reference count and QueryInterface of every COM object of the system.
#include "base/com_unknown.h"

IUnknown* com_unknown::find_interface(REFIID iid) { return iid == IID_IUnknown ? get_self() : nullptr; }

IUnknown* com_unknown::get_self() { return this; }

bool com_unknown::accept_outer(IUnknown*) { return false; }

HRESULT com_unknown::query_interface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  IUnknown* found = iid == IID_IUnknown ? get_self() : find_interface(iid);
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  *out = found;
  return S_OK;
}

ULONG com_unknown::add_ref() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }

ULONG com_unknown::release() {
  LONG left = InterlockedDecrement(&count_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}
