// The view control of a node: the window a host embeds for a log view. It
// knows its node (set_node) before it builds its view (create_view): the
// log grid under its header bar, or the start page of the root and of
// folder nodes.
#pragma once

#include <windows.h>

#include "base/com_unknown.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "interfaces/log_nodes.h"
#include "ui/win_impl.h"
#include "view/inet_view.h"

// The control's commands and private messages.
namespace view_cmd {
constexpr int child_command_base = 1224;  // + i: the start page's child i was picked
constexpr int child_command_last = 1424;
constexpr UINT select_child_message = 1425;  // wParam: the child to select
constexpr int repair_command = 1426;
constexpr int header_id = 1001;  // also the start page's id
constexpr int list_id = 1002;
}  // namespace view_cmd

class ax_ctrl : public com_unknown, public win_impl, public ISnapinAXCtrl, public grid_owner {
 public:
  ax_ctrl();
  ~ax_ctrl() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  // ISnapinAXCtrl
  int STDMETHODCALLTYPE create_view(BSTR section) override;
  int STDMETHODCALLTYPE reserved1(void*) override { return E_FAIL; }
  int STDMETHODCALLTYPE reserved2(void*) override { return E_FAIL; }
  int STDMETHODCALLTYPE set_node(IUnknown* node) override;

  // grid_owner
  const char* section_name() override { return section_; }
  IUnknown* node_unknown() override { return node; }
  grid_header* header_bar() override { return &header_; }

  // win_impl
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_paint() override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_erase_bkgnd(HDC hdc) override;

  // Places the start page over the client area, or the bar above the list.
  void layout();

  grid_ctrl& grid() { return grid_; }
  grid_header& header() { return header_; }
  inet_view& start_page() { return start_page_; }

  // The node's IUnknown, not a reference.
  IUnknown* node = nullptr;

 private:
  int build_grid(const RECT& client);
  int build_start_page(const RECT& client);
  LRESULT answer_view_query(const GUID* part, void** out);
  void select_child(int index);
  void repair_database();

  char section_[256] = {};
  // Destroyed in reverse: the start page, the header, then the grid.
  grid_ctrl grid_;
  grid_header header_;
  inet_view start_page_;
};

com_unknown* create_ax_ctrl();
