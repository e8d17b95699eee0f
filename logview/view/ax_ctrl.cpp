// The view control of a node: its window, the view it builds for its
// section, the view query of its host, and the start page's commands.
#include "view/ax_ctrl.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/com_module.h"
#include "grid/grid_settings.h"
#include "grid/host_link.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/view_parts.h"
#include "module/engine_binding.h"

namespace {

constexpr DWORD kHeaderStyle = 0x50000400;
constexpr DWORD kListStyle = 0x56011009;
constexpr DWORD kStartPageStyle = 0x50000000;

}  // namespace

ax_ctrl::ax_ctrl() {
  com_module::lock(true);
  grid_.set_owner(this);
  start_page_.set_owner(this);
}

ax_ctrl::~ax_ctrl() {
  if (window) DestroyWindow(window);
  release_sites();
  com_module::unlock(true);
}

int ax_ctrl::set_node(IUnknown* node_unknown) {
  node = node_unknown;
  return S_OK;
}

int ax_ctrl::create_view(BSTR section) {
  if (!section) return E_POINTER;
  const int needed = WideCharToMultiByte(CP_ACP, 0, section, -1, nullptr, 0, nullptr, nullptr);
  // A name that does not fit is refused rather than cut to another section.
  if (needed <= 0 || needed > static_cast<int>(sizeof section_)) return E_INVALIDARG;
  WideCharToMultiByte(CP_ACP, 0, section, -1, section_, sizeof section_, nullptr, nullptr);
  RECT client{};
  if (window) GetClientRect(window, &client);
  if (lstrcmpiA(section_, "Main") != 0) {
    const std::string table = grid_ini::read(section_, "DataTable", 4096);
    const std::string childs = grid_ini::read(section_, "Childs", 4096);
    if (!table.empty() || childs.empty()) return build_grid(client);
  }
  return build_start_page(client);
}

int ax_ctrl::build_grid(const RECT& client) {
  int kind = header_kind::plain;
  if (grid_ini::read_bool(section_, "CanAddFilter", false))
    kind = header_kind::may_filter;
  else if (grid_ini::read_bool(section_, "IsFilter", false))
    kind = header_kind::user_filter;
  header_.set_kind(kind);
  header_.create_ex(kHeaderStyle, RECT{}, "", window, reinterpret_cast<HMENU>(intptr_t{view_cmd::header_id}), nullptr,
                    WS_EX_CONTROLPARENT);
  const int bar = header_.window ? header_.get_bar_size().cy : 0;
  DWORD style = kListStyle;
  grid_.adjust_list_style(style);
  HWND list = CreateWindowExA(0, "SysListView32", nullptr, style, client.left, bar, client.right - client.left,
                              client.bottom - bar, window, reinterpret_cast<HMENU>(intptr_t{view_cmd::list_id}),
                              nullptr, nullptr);
  if (list) {
    SetWindowTextA(list, "hb_log_data_grid");
    grid_.attach(list, false);
    header_.set_target(list);
  }
  layout();
  const bool opened = list && grid_.open_query(false);
  if (window) SetWindowTextA(window, "hb_log_ax_view");
  return opened ? 0 : 1;
}

int ax_ctrl::build_start_page(const RECT& client) {
  start_page_.create(kStartPageStyle, client, nullptr, window, reinterpret_cast<HMENU>(intptr_t{view_cmd::header_id}));
  if (start_page_.window) SetWindowTextA(start_page_.window, "hb_log_inet_view");
  if (window) SetWindowTextA(window, "hb_log_ax_view");
  return 0;
}

void ax_ctrl::layout() {
  if (!window) return;
  RECT client{};
  GetClientRect(window, &client);
  if (start_page_.window) {
    MoveWindow(start_page_.window, client.left, client.top, client.right - client.left, client.bottom - client.top,
               TRUE);
    return;
  }
  if (!grid_.window) return;
  const int bar = header_.window ? header_.get_bar_size().cy : 0;
  if (header_.window) MoveWindow(header_.window, 0, 0, client.right, bar, TRUE);
  MoveWindow(grid_.window, client.left, bar, client.right, client.bottom - bar, TRUE);
}

LRESULT ax_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_WININICHANGE:
      if (grid_.window) SendMessageA(grid_.window, WM_WININICHANGE, wparam, lparam);
      return 1;
    case view_query_message: return answer_view_query(reinterpret_cast<const GUID*>(wparam), reinterpret_cast<void**>(lparam));
    case view_cmd::select_child_message: select_child(static_cast<int>(wparam)); return 1;
    default: return win_impl::process_message(message, wparam, lparam);
  }
}

// The grid's parts, also while the control shows the start page: the
// frame asks before it knows which view it got.
LRESULT ax_ctrl::answer_view_query(const GUID* part, void** out) {
  if (!part || !out) return 0;
  void* answer = nullptr;
  if (*part == IID_command_site) answer = static_cast<command_site*>(&grid_);
  else if (*part == IID_plugin_ui || *part == IID_plugin_ui2) answer = dynamic_cast<plugin_ui2*>(&grid_);
  else if (*part == IID_msg_listener) answer = dynamic_cast<msg_listener*>(&grid_);
  *out = answer;
  return answer ? 1 : 0;
}

void ax_ctrl::select_child(int index) {
  void* item = nullptr;
  if (!node || node->QueryInterface(IID_INodeItem, &item) != S_OK || !item) return;
  static_cast<INodeItem*>(item)->select_child(index);
  static_cast<INodeItem*>(item)->Release();
}

LRESULT ax_ctrl::on_paint() {
  default_proc();
  return 0;
}

LRESULT ax_ctrl::on_size(int, int, UINT) {
  const LRESULT result = default_proc();
  layout();
  return result;
}

LRESULT ax_ctrl::on_set_focus(HWND) {
  if (grid_.window) {
    SetFocus(grid_.window);
    return 0;
  }
  return default_proc();
}

LRESULT ax_ctrl::on_erase_bkgnd(HDC) { return 1; }

LRESULT ax_ctrl::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  if (id >= view_cmd::child_command_base && id <= view_cmd::child_command_last) {
    PostMessageA(window, view_cmd::select_child_message, static_cast<WPARAM>(id - view_cmd::child_command_base), 0);
    return 0;
  }
  if (id == view_cmd::repair_command) repair_database();
  return default_proc();
}

namespace {

// The number the host's engine publishes for one of its messages; -1 when
// its section can't be read at once.
int64_t published_number(const char* name) {
  const uint32_t number = read_message_number(name);
  return number == 0xFFFFFFFFu ? -1 : number;
}

// Tells the host's engine something and waits for it, at most 2000 ms.
void tell_host(HWND host, int64_t number) {
  if (!host || number == -1) return;
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(host, static_cast<UINT>(number), 0, 0, SMTO_BLOCK, 2000, &answer);
}

}  // namespace

// The host closes its logs for the repair and opens them again after it;
// in between this process lets go of its connection and runs the engine's
// repair with its progress dialog.
void ax_ctrl::repair_database() {
  const int64_t close_number = published_number(published_names::close_logs_viewer);
  const int64_t open_number = published_number(published_names::open_logs_viewer);
  HWND host = find_host_window();
  tell_host(host, close_number);
  try {
    run_engine_repair();
  } catch (...) {
    // The repair ends; the host still opens its logs again.
  }
  tell_host(host, open_number);
}

void ax_ctrl::run_engine_repair() {
  harbelt_data2* engine = get_log_database();
  if (!engine) return;
  void* answer = nullptr;
  const HRESULT found = engine->QueryInterface(IID_harbelt_data2, &answer);
  release_log_database(engine);
  if (found != S_OK || !answer) return;
  // Released as well when the repair throws.
  auto release = [](harbelt_data2* engine) { engine->Release(); };
  std::unique_ptr<harbelt_data2, decltype(release)> maintenance(static_cast<harbelt_data2*>(answer), release);
  maintenance->connect(connect_mode::close);
  maintenance->show_repair_progress(window, 0);
}

com_unknown* create_ax_ctrl() {
  return new (std::nothrow) ax_ctrl;
}
