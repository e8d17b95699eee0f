// The plug-in object as the management console's snap-in data: IComponentData, its image strips and its node lookups.
#include <functional>
#include <new>

#include "plugin/node_data_object.h"
#include "plugin/snapin_component.h"
#include "plugin/snapin_data.h"

IUnknown* snapin_data::find_interface(REFIID iid) {
  if (iid == IID_IComponentData) return static_cast<IComponentData*>(this);
  return com_unknown::find_interface(iid);
}

node_item* snapin_data::live_node(const void* address) const {
  if (!address || !root_) return nullptr;
  // Addresses come from the console: each is looked for in the tree, never read first.
  std::function<node_item*(node_item*)> find = [&](node_item* node) -> node_item* {
    if (node == address) return node;
    for (node_item* child : node->children)
      if (node_item* found = find(child)) return found;
    return nullptr;
  };
  return find(root_);
}

node_item* snapin_data::node_of(IDataObject* object) const {
  node_data_object* data = node_from_data_object(object);
  return data ? live_node(data->node) : nullptr;
}

HRESULT snapin_data::Initialize(LPUNKNOWN console) {
  open();
  if (!console) return E_INVALIDARG;
  void* answer = nullptr;
  if (FAILED(console->QueryInterface(IID_IConsoleNameSpace, &answer)) || !answer) return E_FAIL;
  name_space_ = static_cast<IConsoleNameSpace*>(answer);
  answer = nullptr;
  if (FAILED(console->QueryInterface(IID_IConsole, &answer)) || !answer) return E_FAIL;
  console_ = static_cast<IConsole*>(answer);
  IImageList* images = nullptr;
  if (SUCCEEDED(console_->QueryScopeImageList(&images)) && images) {
    set_image_strip(images);
    images->Release();
  }
  return S_OK;
}

HRESULT snapin_data::CreateComponent(LPCOMPONENT* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* component = new (std::nothrow) snapin_component(this);
  if (!component) return E_OUTOFMEMORY;
  *out = static_cast<IComponent*>(component);  // the one reference it was made with
  return S_OK;
}

HRESULT snapin_data::Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  node_item* node = node_of(object);
  if (!node) return S_FALSE;
  return node->on_scope_notify(name_space_, console_, event, arg, param);
}

HRESULT snapin_data::Destroy() {
  close();
  return S_OK;
}

HRESULT snapin_data::QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, LPDATAOBJECT* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  node_item* node = cookie == 0 ? root_ : live_node(reinterpret_cast<const void*>(cookie));
  if (cookie != 0 && !node) return E_FAIL;
  auto* object = new (std::nothrow) node_data_object(node, type);
  if (!object) return E_OUTOFMEMORY;
  *out = static_cast<IDataObject*>(object);
  return S_OK;
}

HRESULT snapin_data::GetDisplayInfo(SCOPEDATAITEM* item) {
  if (!item) return S_FALSE;
  node_item* node = item->lParam ? live_node(reinterpret_cast<const void*>(item->lParam)) : root_;
  if (!node) return S_FALSE;
  if (item->mask & SDI_STR) item->displayname = const_cast<LPOLESTR>(node->wide_display_text());
  if (item->mask & SDI_IMAGE) item->nImage = node->image_index;
  return S_FALSE;
}

HRESULT snapin_data::CompareObjects(LPDATAOBJECT a, LPDATAOBJECT b) {
  node_item* first = node_of(a);
  return first && first == node_of(b) ? S_OK : S_FALSE;
}

HRESULT snapin_data::set_image_strip(IImageList* images) {
  if (!images) return E_POINTER;
  return images->ImageListSetStrip(reinterpret_cast<LONG_PTR*>(icons_.small_strip()),
                                   reinterpret_cast<LONG_PTR*>(icons_.large_strip()), 0, RGB(200, 200, 200));
}
