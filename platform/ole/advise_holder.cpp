// The OLE advise holder: numbered connections to advise sinks and the
// notices of rename, save and close sent to each of them.
#include <map>
#include <mutex>
#include <vector>

#include "ole/com_object.h"

namespace hb::ole {
namespace {

void copy_statdata(const STATDATA& from, STATDATA& to) {
  to = from;
  if (to.pAdvSink) to.pAdvSink->AddRef();
}
void drop_statdata(STATDATA& item) {
  if (item.pAdvSink) item.pAdvSink->Release();
}
using statdata_enum = list_enum<IEnumSTATDATA, STATDATA, IID_IEnumSTATDATA, copy_statdata, drop_statdata>;

class advise_holder final : public com_object<IOleAdviseHolder> {
 public:
  ~advise_holder() override {
    for (auto& [connection, sink] : sinks_) sink->Release();
  }

  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override {
    if (!connection) return E_INVALIDARG;
    *connection = 0;
    if (!sink) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(mu_);
    sink->AddRef();
    *connection = next_++;
    sinks_.emplace(*connection, sink);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override {
    IAdviseSink* sink = nullptr;
    {
      std::lock_guard<std::mutex> guard(mu_);
      auto it = sinks_.find(connection);
      if (it == sinks_.end()) return OLE_E_NOCONNECTION;
      sink = it->second;
      sinks_.erase(it);
    }
    sink->Release();  // outside the lock: the sink may call back
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** out) override {
    if (!out) return E_INVALIDARG;
    auto items = std::make_shared<statdata_enum::list>();
    for (auto [connection, sink] : snapshot()) {  // the list keeps the references taken
      STATDATA entry{};
      entry.pAdvSink = sink;
      entry.dwConnection = connection;
      items->items.push_back(entry);
    }
    *out = new statdata_enum(std::move(items));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SendOnRename(IMoniker* pmk) override {
    return send([pmk](IAdviseSink* s) { s->OnRename(pmk); });
  }
  HRESULT STDMETHODCALLTYPE SendOnSave() override {
    return send([](IAdviseSink* s) { s->OnSave(); });
  }
  HRESULT STDMETHODCALLTYPE SendOnClose() override {
    return send([](IAdviseSink* s) { s->OnClose(); });
  }

 private:
  bool answers(REFIID riid) const override { return riid == IID_IOleAdviseHolder; }

  // The connections in order, each sink with a reference of its own, so that
  // a sink may unadvise while it is being told.
  std::vector<std::pair<DWORD, IAdviseSink*>> snapshot() {
    std::lock_guard<std::mutex> guard(mu_);
    std::vector<std::pair<DWORD, IAdviseSink*>> sinks(sinks_.begin(), sinks_.end());
    for (auto& entry : sinks) entry.second->AddRef();
    return sinks;
  }

  template <class F>
  HRESULT send(F tell) {
    for (auto [connection, sink] : snapshot()) {
      tell(sink);
      sink->Release();
    }
    return S_OK;
  }

  std::mutex mu_;
  std::map<DWORD, IAdviseSink*> sinks_;
  DWORD next_ = 1;
};

}  // namespace
}  // namespace hb::ole

HRESULT WINAPI CreateOleAdviseHolder(IOleAdviseHolder** ppOAHolder) {
  if (!ppOAHolder) return E_INVALIDARG;
  *ppOAHolder = new hb::ole::advise_holder;
  return S_OK;
}
