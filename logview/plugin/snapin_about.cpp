// The snap-in's about object: its texts from the string table, its icon and folder bitmaps from the
// module.
#include "plugin/snapin_about.h"

#include <new>

#include "base/com_module.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Teal marks the folder bitmaps' transparent pixels.
constexpr COLORREF kFolderMask = RGB(0, 128, 128);

HRESULT copy_string(UINT id, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  _string text = load_string_resource(id, 256);
  *out = ansi_to_wide_cotask(text.c_str());
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

snapin_about::snapin_about() {
  com_module::lock(true);
  if (HINSTANCE instance = get_module_instance()) {
    small_image_ = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_FOLDER_CLOSED));
    large_image_ = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_FOLDER_LARGE));
    small_open_ = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_FOLDER_OPEN));
    // An icon of its own (not the module's shared one), as it is destroyed with the object.
    icon_ = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(IDI_SNAPIN), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  }
}

snapin_about::~snapin_about() {
  for (HBITMAP bitmap : {small_image_, large_image_, small_open_})
    if (bitmap) DeleteObject(bitmap);
  if (icon_) DestroyIcon(icon_);
  com_module::unlock(true);
}

IUnknown* snapin_about::find_interface(REFIID iid) {
  if (iid == IID_ISnapinAbout) return static_cast<ISnapinAbout*>(this);
  return com_unknown::find_interface(iid);
}

HRESULT snapin_about::GetSnapinDescription(LPOLESTR* description) {
  return copy_string(IDS_SNAPIN_DESCRIPTION, description);
}

HRESULT snapin_about::GetProvider(LPOLESTR* name) {
  return copy_string(IDS_SNAPIN_PROVIDER, name);
}

HRESULT snapin_about::GetSnapinVersion(LPOLESTR* version) {
  return copy_string(IDS_SNAPIN_VERSION, version);
}

HRESULT snapin_about::GetSnapinImage(HICON* icon) {
  if (!icon) return E_INVALIDARG;
  *icon = icon_;
  return S_OK;
}

HRESULT snapin_about::GetStaticFolderImage(HBITMAP* small_image, HBITMAP* small_open,
                                           HBITMAP* large_image, COLORREF* mask) {
  if (small_image) *small_image = small_image_;
  if (small_open) *small_open = small_open_;
  if (large_image) *large_image = large_image_;
  if (mask) *mask = kFolderMask;
  return S_OK;
}

com_unknown* create_snapin_about() {
  return new (std::nothrow) snapin_about;
}
