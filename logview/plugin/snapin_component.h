// The management console's component of the snap-in: one per console view.
// It answers the result pane's questions, hands out data objects, and
// carries out the scope requests of the nodes it shows (ISnapinComponent).
// Made by snapin_data::CreateComponent.
#pragma once

#include <windows.h>

#include <mmc.h>

#include "base/com_unknown.h"
#include "interfaces/log_nodes.h"

class node_item;
class snapin_data;

class snapin_component : public com_unknown,
                         public IComponent,
                         public IResultOwnerData,
                         public IExtendContextMenu,
                         public ISnapinComponent {
 public:
  explicit snapin_component(snapin_data* owner);
  ~snapin_component() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  // IComponent
  HRESULT STDMETHODCALLTYPE Initialize(LPCONSOLE console) override;
  HRESULT STDMETHODCALLTYPE Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT STDMETHODCALLTYPE Destroy(MMC_COOKIE cookie) override;
  HRESULT STDMETHODCALLTYPE QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES type, LPDATAOBJECT* out) override;
  HRESULT STDMETHODCALLTYPE GetResultViewType(MMC_COOKIE cookie, LPOLESTR* view_type, long* options) override;
  HRESULT STDMETHODCALLTYPE GetDisplayInfo(RESULTDATAITEM* item) override;
  HRESULT STDMETHODCALLTYPE CompareObjects(LPDATAOBJECT a, LPDATAOBJECT b) override;

  // IResultOwnerData: the result pane is the view control, never a list.
  HRESULT STDMETHODCALLTYPE FindItem(LPRESULTFINDINFO, int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CacheHint(int, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SortItems(int, DWORD, LPARAM) override { return E_NOTIMPL; }

  // IExtendContextMenu: the view control has menus of its own.
  HRESULT STDMETHODCALLTYPE AddMenuItems(LPDATAOBJECT, LPCONTEXTMENUCALLBACK, long*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Command(long, LPDATAOBJECT) override { return S_FALSE; }

  // ISnapinComponent
  int STDMETHODCALLTYPE select_child_scope_item(int index) override;
  int STDMETHODCALLTYPE set_status_text(BSTR text) override;
  int STDMETHODCALLTYPE insert_scope_item(void* unused, scope_request* request) override;
  int STDMETHODCALLTYPE delete_scope_item(scope_request* request) override;
  int STDMETHODCALLTYPE set_scope_item_text(scope_request* request, void* unused) override;
  int STDMETHODCALLTYPE select_scope_item(scope_request* request) override;

 private:
  // The selected node while it is still in the tree.
  node_item* selected() const;

  IConsole* console_ = nullptr;
  snapin_data* owner_;
  node_item* selected_ = nullptr;
};
