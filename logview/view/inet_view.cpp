// The start page: the brand library's renderer over a window of its own,
// with the node's children as links and the repair command.
#include "view/inet_view.h"

#include <string>

#include "grid/grid_settings.h"
#include "grid/host_link.h"
#include "interfaces/engine_commands.h"
#include "interfaces/log_nodes.h"
#include "module/engine_binding.h"
#include "view/ax_ctrl.h"

inet_view::inet_view() : close_message_(read_message_number(published_names::close_logs)) {}

inet_view::~inet_view() {
  if (window) DestroyWindow(window);
  release_renderer();
  release_library();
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
  if (!brandres_) brandres_ = LoadLibraryA(brandres_module_name);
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
}

void inet_view::release_library() {
  if (brandres_) FreeLibrary(brandres_);
  brandres_ = nullptr;
}

LRESULT inet_view::on_destroy() {
  if (timer_) KillTimer(window, host_check_timer);
  timer_ = 0;
  release_renderer();
  return default_proc();
}

// The library goes only now: WM_DESTROY came through the renderer's own
// procedure, which was still running in the library when on_destroy ran.
LRESULT inet_view::on_nc_destroy() {
  release_library();
  return win_impl::on_nc_destroy();
}

// The host check runs on the clock the grids share: one look per 2000 ms.
LRESULT inet_view::on_timer(UINT_PTR timer_id) {
  if (timer_id != host_check_timer) return default_proc();
  if (host_check_due(GetTickCount(), host_check_period_)) check_host();
  return 0;
}

// A host that came, went or was replaced may publish another number.
void inet_view::check_host() {
  HWND now = get_host_window();
  if (now == last_host_window_) return;
  last_host_window_ = now;
  close_message_ = read_message_number(published_names::close_logs);
}

LRESULT inet_view::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (close_message_ != 0xFFFFFFFF && message == close_message_) {
    on_close_logs();
    return 1;
  }
  return win_impl::process_message(message, wparam, lparam);
}

// The engine is about to close its logs: this process lets go of the
// database as well, so that the host can replace the file.
void inet_view::on_close_logs() {
  // Only a connection that is open is closed: none is opened for it.
  harbelt_data2* engine = get_open_log_database();
  if (!engine) return;
  engine->connect(connect_mode::close);
  release_log_database(engine);
}
