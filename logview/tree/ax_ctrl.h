// The view control of a node: the window a host embeds for a log view. It
// knows its node (set_node) before it builds its view (create_view).
#pragma once

#include <windows.h>

#include "base/com_unknown.h"
#include "interfaces/log_nodes.h"
#include "ui/win_impl.h"

class ax_ctrl : public com_unknown, public win_impl, public ISnapinAXCtrl {
 public:
  ax_ctrl();
  ~ax_ctrl() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  int STDMETHODCALLTYPE create_view(BSTR section) override;
  int STDMETHODCALLTYPE reserved1(void*) override { return E_FAIL; }
  int STDMETHODCALLTYPE reserved2(void*) override { return E_FAIL; }
  int STDMETHODCALLTYPE set_node(IUnknown* node) override;

  // The node's IUnknown, not a reference.
  IUnknown* node = nullptr;
};

com_unknown* create_ax_ctrl();
