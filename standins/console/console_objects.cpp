// The console object a snap-in holds (IConsole2, IConsoleNameSpace) and the
// console's image lists.
#include <commctrl.h>

#include <algorithm>

#include "console_session.h"

namespace hb::host {

// Implements the COM objects a snap-in calls back into: a console object that forwards to its
// session, and an image list wrapped round a 16x16 ImageList. Both count references and delete
// themselves at zero. Without a session the forwarding calls answer E_UNEXPECTED. The image list
// keeps the snap-in's strips first and the console's own images, two static ones and a default
// page, at the end; a change takes the own ones off and puts them back, and on_static_moved is
// called when their indices shift.
HRESULT console_object::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IConsole2 derives from IConsole, so one pointer serves both. IUnknown is answered from this
  // same base each time, because COM compares IUnknown pointers to tell whether two objects are
  // one.
  if (riid == IID_IUnknown || riid == IID_IConsole || riid == IID_IConsole2) *ppv = static_cast<IConsole2*>(this);
  if (riid == IID_IConsoleNameSpace) *ppv = static_cast<IConsoleNameSpace*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG console_object::Release() {
  // The count is kept in a local, since refs_ is gone after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

namespace {
// The list goes out with a reference that the caller must release. A null list, as for a console
// object without a session, sets *out to null and gives E_UNEXPECTED.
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
  // A request to collapse is accepted and leaves the tree as it is.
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
  // The ImageList holds its own pixels, so the bitmaps kept beside it are deleted separately.
  if (small_) ImageList_Destroy(small_);
  for (HBITMAP image : statics_)
    if (image) DeleteObject(image);
  if (default_image_) DeleteObject(default_image_);
}

// The strips are the snap-in's bitmaps (passed as integers): the list keeps
// copies, placed from `start` on, with `mask` as the transparent colour.
HRESULT console_image_list::ImageListSetStrip(LONG_PTR* small_strip, LONG_PTR*, long start, COLORREF mask) {
  if (!small_strip || start < 0) return E_INVALIDARG;
  if (!small_) small_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8);
  if (!small_) return E_OUTOFMEMORY;
  // The console's own images go first and come back after the strip.
  drop_own_images();
  while (ImageList_GetImageCount(small_) > start) ImageList_Remove(small_, ImageList_GetImageCount(small_) - 1);
  // The strip is cut into 16-pixel images: 64 pixels wide at start 0 fills indices 0 to 3, and
  // static images that lay at 0 and 1 come back at 4 and 5. The own images are put back even when
  // adding fails.
  HRESULT hr = ImageList_AddMasked(small_, reinterpret_cast<HBITMAP>(small_strip), mask) < 0 ? E_FAIL : S_OK;
  append_own_images();
  return hr;
}

// False when either image is missing or cannot be copied, or the list cannot be made. The copies
// are kept after being added, because append_own_images needs them again after each strip.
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
  drop_own_images();
  append_own_images();
  return true;
}

namespace {

// The transparent colour round the default image.
constexpr COLORREF kDefaultMask = RGB(255, 0, 255);

// The console's image for an item without one of the snap-in's: a page
// with its corner turned.
HBITMAP make_default_image() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP image = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  if (!dc || !image) {
    if (dc) DeleteDC(dc);
    if (image) DeleteObject(image);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, image);
  HBRUSH mask = CreateSolidBrush(kDefaultMask), page = CreateSolidBrush(RGB(255, 255, 255));
  HPEN edge = CreatePen(PS_SOLID, 1, RGB(96, 96, 96)), line = CreatePen(PS_SOLID, 1, RGB(64, 96, 160));
  // FillRect leaves out the right and bottom edges, so the sheet covers x 2 to 13 and y 1 to 14,
  // just where the outline runs.
  RECT all{0, 0, 16, 16}, sheet{2, 1, 14, 15};
  FillRect(dc, &all, mask);
  FillRect(dc, &sheet, page);
  HGDIOBJ old_pen = SelectObject(dc, edge);
  const POINT outline[] = {{2, 1}, {10, 1}, {13, 4}, {13, 14}, {2, 14}, {2, 1}};
  Polyline(dc, outline, 6);
  const POINT corner[] = {{10, 1}, {10, 4}, {13, 4}};
  Polyline(dc, corner, 3);
  SelectObject(dc, line);
  // Four lines, at y 6, 8, 10 and 12, covering x 4 to 11, since LineTo does not draw its end
  // point.
  for (int y = 6; y <= 12; y += 2) {
    MoveToEx(dc, 4, y, nullptr);
    LineTo(dc, 12, y);
  }
  // The pens must be out of the DC before they are deleted, and the bitmap before it is handed to
  // the caller, who will use it elsewhere.
  SelectObject(dc, old_pen);
  SelectObject(dc, old);
  DeleteObject(mask);
  DeleteObject(page);
  DeleteObject(edge);
  DeleteObject(line);
  DeleteDC(dc);
  return image;
}

}  // namespace

// Made on the first request and kept. -1 means that the list or the bitmap could not be made, and
// a later call tries again.
int console_image_list::default_index() {
  if (default_index_ >= 0) return default_index_;
  if (!small_) small_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 8, 8);
  default_image_ = small_ ? make_default_image() : nullptr;
  if (!default_image_) return -1;
  drop_own_images();
  append_own_images();
  return default_index_;
}

// The own images lie together at the end, so cutting from the lowest of the two indices takes them
// all: with six images, static ones from 3 and the default at 5, own becomes 3 and three images
// go. The recorded indices stay as they were, for append_own_images to compare with.
void console_image_list::drop_own_images() {
  int own = ImageList_GetImageCount(small_);
  for (int index : {static_index_, default_index_})
    if (index >= 0) own = std::min(own, index);
  while (ImageList_GetImageCount(small_) > own) ImageList_Remove(small_, ImageList_GetImageCount(small_) - 1);
}

// The static images, then the default one, after the snap-in's strips.
void console_image_list::append_own_images() {
  // The old places tell whether an image has moved; a first placement, from a negative index, does
  // not count as a move.
  const int old_static = static_index_, old_default = default_index_;
  if (statics_[0] && statics_[1]) {
    // The closed image goes in first, so with 16-pixel images the open one lies at static_index_ +
    // 1.
    static_index_ = ImageList_GetImageCount(small_);
    for (HBITMAP image : statics_) {
      auto copy = static_cast<HBITMAP>(CopyImage(image, IMAGE_BITMAP, 0, 0, 0));
      ImageList_AddMasked(small_, copy, static_mask_);
      DeleteObject(copy);
    }
  }
  if (default_image_) {
    // Adding may change the bitmap: a copy goes.
    auto copy = static_cast<HBITMAP>(CopyImage(default_image_, IMAGE_BITMAP, 0, 0, 0));
    default_index_ = ImageList_AddMasked(small_, copy, kDefaultMask);
    DeleteObject(copy);
  }
  const bool moved =
      (old_static >= 0 && old_static != static_index_) || (old_default >= 0 && old_default != default_index_);
  // Called last, when both indices have their new values.
  if (moved && on_static_moved) on_static_moved();
}

}  // namespace hb::host
