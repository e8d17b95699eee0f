// The view control of a node: its window, its node and the view it builds.
#include "tree/ax_ctrl.h"

#include "base/com_module.h"

ax_ctrl::ax_ctrl() {
  com_module::lock(true);
}

ax_ctrl::~ax_ctrl() {
  if (window) DestroyWindow(window);
  com_module::unlock(true);
}

IUnknown* ax_ctrl::find_interface(REFIID iid) {
  if (iid == IID_ISnapinAXCtrl) return static_cast<ISnapinAXCtrl*>(this);
  return com_unknown::find_interface(iid);
}

int ax_ctrl::create_view(BSTR section) {
  if (!section) return E_POINTER;
  // The grid and the start page are built here once they exist.
  return S_OK;
}

int ax_ctrl::set_node(IUnknown* node_unknown) {
  node = node_unknown;
  return S_OK;
}

com_unknown* create_ax_ctrl() {
  return new (std::nothrow) ax_ctrl;
}
