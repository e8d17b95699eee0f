// The console object a snap-in holds (IConsole2, IConsoleNameSpace) and the
// console's image lists.
#include <commctrl.h>

#include "console_session.h"

namespace hb::host {

HRESULT console_object::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IConsole || riid == IID_IConsole2) *ppv = static_cast<IConsole2*>(this);
  if (riid == IID_IConsoleNameSpace) *ppv = static_cast<IConsoleNameSpace*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG console_object::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

namespace {
HRESULT hand_out(console_image_list* list, LPIMAGELIST* out) {
  if (!out) return E_POINTER;
  *out = list;
  if (!list) return E_UNEXPECTED;
  list->AddRef();
  return S_OK;
}
}  // namespace

HRESULT console_object::QueryScopeImageList(LPIMAGELIST* out) { return hand_out(session_ ? scope_ : nullptr, out); }
HRESULT console_object::QueryResultImageList(LPIMAGELIST* out) {
  return hand_out(session_ ? result_ : nullptr, out);
}

HRESULT console_object::SelectScopeItem(HSCOPEITEM id) { return session_ ? session_->select(id) : E_UNEXPECTED; }

HRESULT console_object::GetMainWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = session_ ? session_->frame() : nullptr;
  return session_ ? S_OK : E_UNEXPECTED;
}

HRESULT console_object::Expand(HSCOPEITEM id, BOOL expand) {
  if (!session_) return E_UNEXPECTED;
  return expand ? session_->expand(id) : S_OK;
}

HRESULT console_object::SetStatusText(LPOLESTR text) {
  return session_ ? session_->set_status_text(text) : E_UNEXPECTED;
}

HRESULT console_object::InsertItem(LPSCOPEDATAITEM item) {
  if (!item) return E_POINTER;
  return session_ ? session_->insert_item(item) : E_UNEXPECTED;
}

HRESULT console_object::DeleteItem(HSCOPEITEM id, long delete_this) {
  return session_ ? session_->delete_item(id, delete_this != 0) : E_UNEXPECTED;
}

HRESULT console_object::SetItem(LPSCOPEDATAITEM item) {
  if (!item) return E_POINTER;
  return session_ ? session_->set_item(item) : E_UNEXPECTED;
}

HRESULT console_image_list::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = riid == IID_IUnknown || riid == IID_IImageList ? static_cast<IImageList*>(this) : nullptr;
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG console_image_list::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

console_image_list::~console_image_list() {
  if (small_) ImageList_Destroy(small_);
  for (HBITMAP image : statics_)
    if (image) DeleteObject(image);
}

// The strips are the snap-in's bitmaps (passed as integers): the list keeps
// copies, placed from `start` on, with `mask` as the transparent colour.
HRESULT console_image_list::ImageListSetStrip(LONG_PTR* small_strip, LONG_PTR*, long start, COLORREF mask) {
  if (!small_strip || start < 0) return E_INVALIDARG;
  if (!small_) small_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8);
  if (!small_) return E_OUTOFMEMORY;
  // The static images go first and come back after the strip.
  while (static_index_ >= 0 && ImageList_GetImageCount(small_) > static_index_)
    ImageList_Remove(small_, ImageList_GetImageCount(small_) - 1);
  while (ImageList_GetImageCount(small_) > start) ImageList_Remove(small_, ImageList_GetImageCount(small_) - 1);
  HRESULT hr = ImageList_AddMasked(small_, reinterpret_cast<HBITMAP>(small_strip), mask) < 0 ? E_FAIL : S_OK;
  if (static_index_ >= 0) append_static_images();
  return hr;
}

bool console_image_list::set_static_images(HBITMAP closed, HBITMAP open, COLORREF mask) {
  HBITMAP given[2] = {closed, open};
  for (int i = 0; i < 2; ++i) {
    if (statics_[i]) DeleteObject(statics_[i]);
    // Copies: adding a bitmap to a list may change it, and it stays the snap-in's.
    statics_[i] = given[i] ? static_cast<HBITMAP>(CopyImage(given[i], IMAGE_BITMAP, 0, 0, 0)) : nullptr;
  }
  static_mask_ = mask;
  if (!statics_[0] || !statics_[1]) return false;
  if (!small_) small_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8);
  if (!small_) return false;
  append_static_images();
  return true;
}

void console_image_list::append_static_images() {
  int at = ImageList_GetImageCount(small_);
  for (HBITMAP image : statics_) {
    auto copy = static_cast<HBITMAP>(CopyImage(image, IMAGE_BITMAP, 0, 0, 0));
    ImageList_AddMasked(small_, copy, static_mask_);
    DeleteObject(copy);
  }
  bool moved = static_index_ >= 0 && static_index_ != at;
  static_index_ = at;
  if (moved && on_static_moved) on_static_moved();
}

}  // namespace hb::host
