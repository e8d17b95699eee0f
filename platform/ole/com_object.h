// The reference count and QueryInterface of the OLE part's objects, and the
// enumerator over a copied list that the holders and class entries hand out.
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

#include <windows.h>

namespace hb::ole {

// An object of one interface chain (I and its bases), created with one
// reference; it deletes itself when the last one goes.
template <class I>
class com_object : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && !answers(riid)) return E_NOINTERFACE;
    *ppv = static_cast<I*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~com_object() = default;
  // The interface identifiers of the chain, IUnknown aside.
  virtual bool answers(REFIID riid) const = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

// Next, Skip, Reset and Clone over a list shared by the clones; `copy_out`
// makes the caller's copy of one element (taking the references it owns).
template <class Enum, class T, const IID& Iid, void (*CopyOut)(const T&, T&), void (*Drop)(T&)>
class list_enum : public com_object<Enum> {
 public:
  struct list {
    std::vector<T> items;
    ~list() {
      for (T& item : items) Drop(item);
    }
  };
  explicit list_enum(std::shared_ptr<list> items, size_t at = 0) : items_(std::move(items)), at_(at) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, T* rgelt, ULONG* fetched) override {
    if (!rgelt || (celt > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < celt && at_ < items_->items.size(); ++n, ++at_) CopyOut(items_->items[at_], rgelt[n]);
    if (fetched) *fetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    size_t left = items_->items.size() - at_;
    at_ += celt < left ? celt : left;
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(Enum** out) override {
    if (!out) return E_POINTER;
    *out = new list_enum(items_, at_);
    return S_OK;
  }

 private:
  bool answers(REFIID riid) const override { return riid == Iid; }
  std::shared_ptr<list> items_;
  size_t at_;
};

}  // namespace hb::ole
