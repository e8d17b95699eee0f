// The class objects of the classes the layer serves itself.
#include "com/layer_classes.h"

#include <mutex>
#include <vector>

namespace hb::com {
namespace {

// One class object per maker, living as long as the process: the layer is
// never unloaded, so its class objects count no references.
class factory final : public IClassFactory {
 public:
  explicit factory(layer_maker make) : make_(make) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return make_(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  layer_maker make_;
};

struct entry {
  CLSID clsid;
  factory* object;  // kept for the process, see above
};

struct table {
  std::mutex mu;
  std::vector<entry> entries;
};

table& the_table() {
  static table* t = new table;
  return *t;
}

}  // namespace

void install_layer_class(REFCLSID clsid, layer_maker make) {
  std::lock_guard<std::mutex> g(the_table().mu);
  the_table().entries.push_back({clsid, new factory(make)});
}

bool layer_serves(REFCLSID clsid) {
  std::lock_guard<std::mutex> g(the_table().mu);
  for (const entry& e : the_table().entries)
    if (IsEqualCLSID(e.clsid, clsid)) return true;
  return false;
}

HRESULT layer_class_object(REFCLSID clsid, REFIID riid, void** ppv) {
  factory* object = nullptr;
  {
    std::lock_guard<std::mutex> g(the_table().mu);
    for (const entry& e : the_table().entries)
      if (IsEqualCLSID(e.clsid, clsid)) object = e.object;
  }
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!object) return CLASS_E_CLASSNOTAVAILABLE;
  return object->QueryInterface(riid, ppv);
}

}  // namespace hb::com
