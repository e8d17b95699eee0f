// The console component's scope requests of the nodes it shows: insert, delete, rename and select scope items, status texts.
#include "plugin/snapin_component.h"

#include "plugin/snapin_data.h"

node_item* snapin_component::selected() const {
  return selected_ && owner_ ? owner_->live_node(selected_) : nullptr;
}

int snapin_component::select_child_scope_item(int index) {
  node_item* node = selected();
  if (!node || !console_ || index < 0 || static_cast<size_t>(index) >= node->children.size()) return S_FALSE;
  const LONG_PTR id = node->children[static_cast<size_t>(index)]->host_node_id;
  if (id == 0) return S_FALSE;
  console_->SelectScopeItem(id);
  return S_OK;
}

int snapin_component::set_status_text(BSTR text) {
  if (!console_) return S_FALSE;
  void* answer = nullptr;
  if (FAILED(console_->QueryInterface(IID_IConsole2, &answer)) || !answer) return S_FALSE;
  auto* console2 = static_cast<IConsole2*>(answer);
  const HRESULT result = console2->SetStatusText(text);
  console2->Release();
  return result;
}

int snapin_component::insert_scope_item(void*, scope_request* request) {
  IConsoleNameSpace* name_space = owner_ ? owner_->name_space() : nullptr;
  if (!name_space || !console_ || !request) return S_FALSE;
  selected_ = nullptr;
  SCOPEDATAITEM item{};
  item.mask = SDI_STR | SDI_IMAGE | SDI_OPENIMAGE | SDI_PARAM | SDI_CHILDREN;
  item.displayname = MMC_CALLBACK;
  item.nImage = 0;
  item.nOpenImage = 1;
  item.cChildren = 0;
  item.lParam = reinterpret_cast<LPARAM>(request->node);
  item.relativeID = request->scope_id;
  const HRESULT result = name_space->InsertItem(&item);
  request->new_scope_id = item.ID;
  return result;
}

int snapin_component::delete_scope_item(scope_request* request) {
  IConsoleNameSpace* name_space = owner_ ? owner_->name_space() : nullptr;
  if (!name_space || !request) return S_FALSE;
  selected_ = nullptr;
  return name_space->DeleteItem(request->scope_id, TRUE);
}

int snapin_component::set_scope_item_text(scope_request* request, void*) {
  IConsoleNameSpace* name_space = owner_ ? owner_->name_space() : nullptr;
  if (!name_space || !request) return S_FALSE;
  SCOPEDATAITEM item{};
  item.mask = SDI_STR;
  item.displayname = MMC_CALLBACK;
  item.ID = request->scope_id;
  return name_space->SetItem(&item);
}

int snapin_component::select_scope_item(scope_request* request) {
  if (!console_ || !request) return S_FALSE;
  return console_->SelectScopeItem(request->scope_id);
}
