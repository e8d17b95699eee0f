// The counting proxy around the real engine.
#include "counting_engine.h"

namespace logtest {

// Ties the proxy to the real engine's lifetime with one reference, and answers interface queries
// with the proxy itself, so callers cannot reach the engine behind it.
counting_engine::counting_engine(harbelt_data2* engine) : real_(engine) {
  real_->AddRef();
}

counting_engine::~counting_engine() {
  real_->Release();
}

HRESULT counting_engine::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_harbelt_data || iid == IID_harbelt_data2) {
    *out = static_cast<harbelt_data2*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

}  // namespace logtest
