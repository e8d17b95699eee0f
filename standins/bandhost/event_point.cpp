// The web browser's connection point for DWebBrowserEvents2 and the
// enumerators of its points and of its connections.
#include <string>
#include <vector>

#include "call_log.h"
#include "web_browser.h"

namespace hb::host {

namespace {

void note(const std::string& line) { log_call("bandhost.log", line); }

// The connections as they were when asked for, each holding its sink.
class connections_enum final : public IEnumConnections {
 public:
  explicit connections_enum(std::vector<CONNECTDATA> items, ULONG at = 0) : items_(std::move(items)), at_(at) {
    for (CONNECTDATA& c : items_) c.pUnk->AddRef();
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IEnumConnections ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LPCONNECTDATA out, ULONG* fetched) override {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && at_ < items_.size(); ++n, ++at_) {
      out[n] = items_[at_];
      out[n].pUnk->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    ULONG left = static_cast<ULONG>(items_.size()) - at_;
    at_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** out) override {
    if (!out) return E_POINTER;
    *out = new connections_enum(items_, at_);
    return S_OK;
  }

 private:
  ~connections_enum() {
    for (CONNECTDATA& c : items_) c.pUnk->Release();
  }
  std::vector<CONNECTDATA> items_;
  ULONG at_;
  ULONG refs_ = 1;
};

// The browser's one connection point.
class points_enum final : public IEnumConnectionPoints {
 public:
  explicit points_enum(IConnectionPoint* point, ULONG at = 0) : point_(point), at_(at) { point_->AddRef(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IEnumConnectionPoints ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LPCONNECTIONPOINT* out, ULONG* fetched) override {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    if (count > 0 && at_ == 0) {
      out[n++] = point_;
      point_->AddRef();
      at_ = 1;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (count == 0) return S_OK;
    bool had = at_ == 0;
    at_ = 1;
    return had && count == 1 ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** out) override {
    if (!out) return E_POINTER;
    *out = new points_enum(point_, at_);
    return S_OK;
  }

 private:
  ~points_enum() { point_->Release(); }
  IConnectionPoint* point_;
  ULONG at_;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT event_point::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = riid == IID_IUnknown || riid == IID_IConnectionPoint ? this : nullptr;
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// The point lives inside the browser: it counts on the browser's count.
ULONG event_point::AddRef() { return owner_->AddRef(); }
ULONG event_point::Release() { return owner_->Release(); }

HRESULT event_point::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = DIID_DWebBrowserEvents2;
  return S_OK;
}

HRESULT event_point::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = owner_;
  owner_->AddRef();
  return S_OK;
}

HRESULT event_point::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pUnkSink || !pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  IDispatch* sink = nullptr;
  if (FAILED(pUnkSink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink))) &&
      FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
    note("Advise -> cannot connect");
    return CONNECT_E_CANNOTCONNECT;
  }
  DWORD cookie = next_cookie_++;
  sinks_[cookie] = sink;
  *pdwCookie = cookie;
  note("Advise -> " + std::to_string(cookie));
  return S_OK;
}

HRESULT event_point::Unadvise(DWORD dwCookie) {
  auto it = sinks_.find(dwCookie);
  if (it == sinks_.end()) {
    note("Unadvise " + std::to_string(dwCookie) + " -> no connection");
    return CONNECT_E_NOCONNECTION;
  }
  IDispatch* sink = it->second;
  sinks_.erase(it);
  note("Unadvise " + std::to_string(dwCookie));
  sink->Release();
  return S_OK;
}

HRESULT event_point::EnumConnections(IEnumConnections** ppEnum) {
  if (!ppEnum) return E_POINTER;
  std::vector<CONNECTDATA> items;
  for (auto& [cookie, sink] : sinks_) items.push_back(CONNECTDATA{sink, cookie});
  *ppEnum = new connections_enum(std::move(items));
  return S_OK;
}

std::vector<IDispatch*> event_point::sinks() const {
  std::vector<IDispatch*> out;
  for (auto& [cookie, sink] : sinks_) {
    sink->AddRef();
    out.push_back(sink);
  }
  return out;
}

void event_point::release_sinks() {
  auto sinks = std::move(sinks_);
  sinks_.clear();
  for (auto& [cookie, sink] : sinks) sink->Release();
}

HRESULT web_browser::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new points_enum(&point_);
  return S_OK;
}

}  // namespace hb::host
