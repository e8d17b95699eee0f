// The stand-in's drag objects: a CF_TEXT data object and a drop source.
#include "drag_objects.h"

#include <atomic>
#include <cstring>

namespace hb::host {
namespace {

template <class I>
class unknown_of : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == iid() ? static_cast<I*>(this) : nullptr;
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

 protected:
  virtual ~unknown_of() = default;
  virtual REFIID iid() const = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

bool text_format(const FORMATETC* f) {
  return f && f->cfFormat == CF_TEXT && (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT;
}

class text_data_object final : public unknown_of<IDataObject> {
 public:
  explicit text_data_object(std::optional<std::string> text) : text_(std::move(text)) {}

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!medium) return E_POINTER;
    if (!text_ || !text_format(format)) return DV_E_FORMATETC;
    // Each caller gets a block of its own, exactly the bytes given.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text_->size());
    if (!block) return E_OUTOFMEMORY;
    if (!text_->empty()) {
      void* at = GlobalLock(block);
      std::memcpy(at, text_->data(), text_->size());
      GlobalUnlock(block);
    }
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return text_ && text_format(format) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  REFIID iid() const override { return IID_IDataObject; }
  std::optional<std::string> text_;
};

class drop_source final : public unknown_of<IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  REFIID iid() const override { return IID_IDropSource; }
};

}  // namespace

IDataObject* make_text_data_object(std::optional<std::string> text) { return new text_data_object(std::move(text)); }
IDropSource* make_drop_source() { return new drop_source; }

}  // namespace hb::host
