// The module's exports: the class object of the VBScript engine, and the
// answer to whether the module may be unloaded.
#include <atomic>
#include <new>

#include "module_count.h"
#include "script_object.h"

namespace hb::script::com {
namespace {

// Serves the engine's class object and counts what keeps the module loaded. DllGetClassObject
// hands out the one static factory, whose CreateInstance makes a script_object; that object's
// constructor and destructor move live_objects, while LockServer moves locks. DllCanUnloadNow
// agrees to unloading only when neither count is above zero.
std::atomic<long> live_objects{0};
std::atomic<long> locks{0};

// {B54F3741-5B07-11CF-A4B0-00AA004A55E8}
const CLSID kClsidVBScript = {0xB54F3741, 0x5B07, 0x11CF, {0xA4, 0xB0, 0x00, 0xAA, 0x00, 0x4A, 0x55, 0xE8}};

class factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      // No AddRef is needed here, since the static factory's count is fixed.
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as the module
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* obj = new (std::nothrow) script_object;
    if (!obj) return E_OUTOFMEMORY;
    // The new object starts with one reference. A successful query makes it two and the Release
    // below brings it back to one, the caller's; a failed query leaves one, so the Release deletes
    // the object.
    HRESULT hr = obj->QueryInterface(iid, out);
    static_cast<IActiveScript*>(obj)->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lock_module(lock != FALSE);
    return S_OK;
  }
};

factory the_factory;

}  // namespace

void object_created() { ++live_objects; }
void object_destroyed() { --live_objects; }
void lock_module(bool lock) { locks += lock ? 1 : -1; }
bool module_in_use() { return live_objects > 0 || locks > 0; }

}  // namespace hb::script::com

HB_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, hb::script::com::kClsidVBScript)) return CLASS_E_CLASSNOTAVAILABLE;
  return hb::script::com::the_factory.QueryInterface(iid, out);
}

HB_EXPORT HRESULT DllCanUnloadNow() { return hb::script::com::module_in_use() ? S_FALSE : S_OK; }
