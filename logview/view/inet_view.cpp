// The start page: the brand library's renderer over a window of its own,
// with the node's children as links and the repair command.
#include "view/inet_view.h"

#include <string>

#include "grid/grid_settings.h"
#include "interfaces/log_nodes.h"
#include "view/ax_ctrl.h"

inet_view::~inet_view() {
  if (window) DestroyWindow(window);
  release_renderer();
}

LRESULT inet_view::on_create(CREATESTRUCTA*) {
  const LRESULT result = default_proc();
  timer_ = SetTimer(window, host_check_timer, 1000, nullptr);
  if (owner_) {
    is_root_ = lstrcmpiA(owner_->section_name(), "Main") == 0;
    void* item = nullptr;
    if (owner_->node && owner_->node->QueryInterface(IID_INodeItem, &item) == S_OK && item) {
      static_cast<INodeItem*>(item)->set_description(nullptr, nullptr);
      static_cast<INodeItem*>(item)->Release();
    }
  }
  start_renderer();
  return result;
}

void inet_view::start_renderer() {
  brandres_ = LoadLibraryA(brandres_module_name);
  if (!brandres_ || !owner_) return;
  auto create = reinterpret_cast<create_render_fn>(reinterpret_cast<void*>(GetProcAddress(brandres_, "create_render")));
  renderer_ = create ? create(is_root_ ? render_kind::root : render_kind::other) : nullptr;
  if (!renderer_) return;
  HMENU menu = build_child_menu();
  const uint32_t repair = view_cmd::repair_command;
  renderer_->set_property(render_property::repair_command, &repair, sizeof repair);
  renderer_->set_menu(menu);
  renderer_->set_notify_window(owner_->window);
  if (menu) DestroyMenu(menu);
  renderer_->attach(window);
}

// One item per child in the order of "Childs", split at commas as written
// (empty pieces are no children).
HMENU inet_view::build_child_menu() {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  const std::string childs = grid_ini::read(owner_->section_name(), "Childs", 4096);
  int position = 0;
  for (size_t at = 0; at < childs.size() && position < max_children;) {
    size_t comma = childs.find(',', at);
    if (comma == std::string::npos) comma = childs.size();
    const std::string child = childs.substr(at, comma - at);
    at = comma + 1;
    if (child.empty()) continue;
    const std::string name = grid_ini::read(child.c_str(), "DisplayName", 256);
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(view_cmd::child_command_base + position), name.c_str());
    ++position;
  }
  return menu;
}

void inet_view::release_renderer() {
  if (renderer_) renderer_->destroy();
  renderer_ = nullptr;
  if (brandres_) FreeLibrary(brandres_);
  brandres_ = nullptr;
}

LRESULT inet_view::on_destroy() {
  if (timer_) KillTimer(window, host_check_timer);
  timer_ = 0;
  release_renderer();
  return default_proc();
}

// The host check of the start page comes with the host link.
LRESULT inet_view::on_timer(UINT_PTR timer_id) {
  if (timer_id != host_check_timer) return default_proc();
  return 0;
}
