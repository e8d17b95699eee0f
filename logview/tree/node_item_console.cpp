// A node inside the management console: its scope notifications, its console component and its wide display text.
#include "tree/node_item.h"

#include <vector>

namespace {

constexpr DWORD kScopeItemMask = SDI_STR | SDI_IMAGE | SDI_OPENIMAGE | SDI_PARAM | SDI_CHILDREN;

BSTR to_bstr(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::vector<OLECHAR> wide(static_cast<size_t>(n > 0 ? n : 1), 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  return SysAllocString(wide.data());
}

}  // namespace

void node_item::set_component(IUnknown* component) {
  if (component) component->AddRef();
  if (component_) component_->Release();
  component_ = component;
}

ISnapinComponent* node_item::console_component() {
  if (!component_) return nullptr;
  void* answer = nullptr;
  if (FAILED(component_->QueryInterface(IID_ISnapinComponent, &answer))) return nullptr;
  return static_cast<ISnapinComponent*>(answer);
}

// The console never frees what GetDisplayInfo hands it: the node keeps the
// one copy and makes it anew only when its text has changed.
const OLECHAR* node_item::wide_display_text() {
  if (wide_text_.empty() || wide_source_ != display_text) {
    wide_source_ = display_text;
    int n = MultiByteToWideChar(CP_ACP, 0, display_text, -1, nullptr, 0);
    wide_text_.assign(static_cast<size_t>(n > 0 ? n : 1), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, display_text, -1, wide_text_.data(), n);
    wide_text_.resize(wide_text_.size() - 1);  // the string keeps its own terminator
  }
  return wide_text_.c_str();
}

HRESULT node_item::insert_children(IConsoleNameSpace* name_space, LPARAM parent_id) {
  for (node_item* child : children) {
    SCOPEDATAITEM item{};
    item.mask = kScopeItemMask;
    item.displayname = MMC_CALLBACK;
    item.nImage = child->image_index;
    item.nOpenImage = child->open_image_index;
    item.cChildren = static_cast<int>(child->children.size());
    item.lParam = reinterpret_cast<LPARAM>(child);
    item.relativeID = parent_id;
    if (SUCCEEDED(name_space->InsertItem(&item))) child->host_node_id = item.ID;
  }
  return S_OK;
}

HRESULT node_item::take_view_control(IUnknown* control) {
  if (view_interface) view_interface->Release();
  view_interface = nullptr;
  void* answer = nullptr;
  const HRESULT asked = control ? control->QueryInterface(IID_ISnapinAXCtrl, &answer) : E_NOINTERFACE;
  // A control without the interface leaves the node without a view; any
  // other failure goes back to the console.
  if (FAILED(asked)) return asked == E_NOINTERFACE ? S_FALSE : asked;
  if (!answer) return S_FALSE;
  view_interface = static_cast<ISnapinAXCtrl*>(answer);
  // The console's order: the view first, then the node it belongs to.
  BSTR section = to_bstr(section_name);
  view_interface->create_view(section);
  SysFreeString(section);
  view_interface->set_node(get_self());
  return S_FALSE;
}

HRESULT node_item::on_scope_notify(IConsoleNameSpace* name_space, IConsole*, MMC_NOTIFY_TYPE event, LPARAM arg,
                                   LPARAM param) {
  switch (event) {
    case MMCN_EXPAND:
      if (!expanded && !children.empty() && name_space) {
        expanded = 1;
        insert_children(name_space, param);
      }
      break;
    case MMCN_INITOCX:
      return take_view_control(reinterpret_cast<IUnknown*>(param));
    case MMCN_SHOW:
      if (arg == 0 && view_interface) {
        view_interface->Release();
        view_interface = nullptr;
      }
      break;
    default:
      break;
  }
  return S_FALSE;
}
