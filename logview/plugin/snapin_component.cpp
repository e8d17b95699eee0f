// The console component: its IComponent answers and the module lock it holds.
#include "plugin/snapin_component.h"

#include "base/com_module.h"
#include "interfaces/harbelt_ids.h"
#include "plugin/node_data_object.h"
#include "plugin/snapin_data.h"

snapin_component::snapin_component(snapin_data* owner) : owner_(owner) {
  com_module::lock(false);
}

snapin_component::~snapin_component() {
  if (console_) console_->Release();
  com_module::unlock(false);
}

IUnknown* snapin_component::find_interface(REFIID iid) {
  if (iid == IID_IComponent) return static_cast<IComponent*>(this);
  if (iid == IID_IResultOwnerData) return static_cast<IResultOwnerData*>(this);
  if (iid == IID_IExtendContextMenu) return static_cast<IExtendContextMenu*>(this);
  if (iid == IID_ISnapinComponent) return static_cast<ISnapinComponent*>(this);
  return com_unknown::find_interface(iid);
}

HRESULT snapin_component::Initialize(LPCONSOLE console) {
  if (console) console->AddRef();
  if (console_) console_->Release();
  console_ = console;
  return S_OK;
}

HRESULT snapin_component::Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  if (!owner_) return S_FALSE;
  node_item* node = owner_->node_of(object);
  if (!node) return S_FALSE;
  if (event == MMCN_ADD_IMAGES) return owner_->set_image_strip(reinterpret_cast<IImageList*>(arg));
  // The node's requests go to the component that shows its control.
  if (event == MMCN_INITOCX) node->set_component(static_cast<IComponent*>(this));
  HRESULT result = node->on_scope_notify(owner_->name_space(), owner_->console(), event, arg, param);
  if (event == MMCN_SHOW) selected_ = arg == 1 ? node : nullptr;
  return result;
}

HRESULT snapin_component::Destroy(MMC_COOKIE) {
  if (console_) console_->Release();
  console_ = nullptr;
  return S_OK;
}

HRESULT snapin_component::QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, LPDATAOBJECT* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!owner_) return E_FAIL;
  // A cookie is taken only when it is a node of this snap-in's tree.
  if (cookie == 0 ? !owner_->root() : !owner_->live_node(reinterpret_cast<const void*>(cookie))) return E_FAIL;
  return owner_->QueryDataObject(cookie, type, out);
}

HRESULT snapin_component::GetResultViewType(MMC_COOKIE cookie, LPOLESTR* view_type, long* options) {
  if (!view_type || !options) return E_POINTER;
  *view_type = nullptr;
  *options = MMC_VIEW_OPTIONS_NONE;
  if (cookie == 0 && (!owner_ || !owner_->root())) return S_OK;  // the console's own list
  // The braced class of the view control, and a control of its own for each node.
  HRESULT hr = StringFromCLSID(CLSID_snapin_ax_ctrl, view_type);
  if (FAILED(hr)) return hr;
  *options = MMC_VIEW_OPTIONS_CREATENEW;
  return S_OK;
}

HRESULT snapin_component::GetDisplayInfo(RESULTDATAITEM* item) {
  if (!item) return E_POINTER;
  node_item* node = nullptr;
  if (owner_) node = item->lParam ? owner_->live_node(reinterpret_cast<const void*>(item->lParam)) : owner_->root();
  if (!node) return S_OK;
  if (item->mask & RDI_STR) item->str = const_cast<LPOLESTR>(node->wide_display_text());
  if (item->mask & RDI_IMAGE) item->nImage = node->image_index;
  return S_OK;
}

HRESULT snapin_component::CompareObjects(LPDATAOBJECT a, LPDATAOBJECT b) {
  return owner_ ? owner_->CompareObjects(a, b) : S_FALSE;
}
