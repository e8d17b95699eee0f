// The grid window: construction, attach and destroy, its settings and
// images, and the private messages of the fetch thread.
#include <windows.h>

#include <commctrl.h>

#include "caches/app_ext_cache.h"
#include "caches/lookup_caches.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "grid/grid_settings.h"
#include "module/log_module.h"
#include "util/log_util.h"

namespace {

constexpr UINT_PTR kTimerId = 7777;
constexpr int kStatusIconIds[7] = {110, 102, 109, 165, 167, 157, 166};

}  // namespace

grid_ctrl::grid_ctrl()
    : text_buffer_(4096, '\0'),
      value_buffer_(4096, 0),
      live_colour_(GetSysColor(COLOR_WINDOW)),
      grey_colour_(GetSysColor(COLOR_WINDOW)),
      query_generation_(GetTickCount()) {
  command_site_impl::set_owner(get_resource_instance());
  register_commands();
  connect_host();
}

grid_ctrl::~grid_ctrl() {
  stop_fetch_thread();
  close_log();
  disconnect_host();
}

void grid_ctrl::on_attach() {
  if (HINSTANCE instance = get_resource_instance()) {
    for (int i = 0; i < 7; ++i)
      status_icons_[i] = static_cast<HICON>(
          LoadImageA(instance, MAKEINTRESOURCEA(kStatusIconIds[i]), IMAGE_ICON, 16, 16, 0));
    wait_cursor_ = LoadCursorA(nullptr, IDC_WAIT);
    context_menu_ = LoadMenuA(instance, MAKEINTRESOURCEA(130));
  }
  const bool tooltips = grid_ini::read_bool_back("Settings", "ShowTooltips", true);
  DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_SUBITEMIMAGES;
  if (tooltips) styles |= LVS_EX_INFOTIP;
  SendMessageA(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles);
  build_image_lists(false);
  accelerators_ = LoadAcceleratorsA(get_resource_instance(), MAKEINTRESOURCEA(163));
  timer_ = SetTimer(window, kTimerId, 100, nullptr);
  if (!grid_ini::read(section().c_str(), "TxtFile", 1024).empty()) {
    // Columns of a text log keep their order.
    HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
    if (header) SetWindowLongA(header, GWL_STYLE, GetWindowLongA(header, GWL_STYLE) & ~HDS_DRAGDROP);
  }
  reload_message_ = RegisterWindowMessageA("Harbelt Reload Notify");
}

LRESULT grid_ctrl::on_destroy() {
  if (timer_) KillTimer(window, kTimerId);
  timer_ = 0;
  if (host_.registered) register_live_log(false, nullptr);
  host_.registered = false;
  save_column_layout(true);
  stop_fetch_thread();
  close_log();
  selections_.clear();
  for (HICON& icon : status_icons_) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
  if (context_menu_) DestroyMenu(context_menu_);
  context_menu_ = nullptr;
  destroy_image_lists();
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  accelerators_ = nullptr;
  return default_proc();
}

void grid_ctrl::destroy_image_lists() {
  if (small_images_) ImageList_Destroy(small_images_);
  if (header_images_) ImageList_Destroy(header_images_);
  small_images_ = header_images_ = nullptr;
}

void grid_ctrl::build_image_lists(bool with_fonts) {
  destroy_image_lists();
  HINSTANCE instance = get_resource_instance();
  auto icon = [instance](int id) {
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
  };
  small_images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  if (HICON file = icon(144)) {
    ImageList_AddIcon(small_images_, file);
    DestroyIcon(file);
  }
  SendMessageA(window, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small_images_));
  header_images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
  for (int id : {176, 177})
    if (HICON sort = icon(id)) {
      ImageList_AddIcon(header_images_, sort);
      DestroyIcon(sort);
    }
  HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
  if (header) SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(header_images_));
  if (!with_fonts) return;
  get_app_ext_cache().clear();
  SendMessageA(window, LVM_SETBKCOLOR, 0, GetSysColor(COLOR_WINDOW));
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (header) SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (grid_header* bar = owner_ ? owner_->header_bar() : nullptr)
    if (bar->window) SendMessageA(bar->window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

LRESULT grid_ctrl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (reload_message_ && message == reload_message_) reload_time_ = GetTickCount();
  // The progress window's pump reaches the grid while it exports: what the
  // timer does (reconnect, requery, live rows) waits for the export's end.
  if (message == WM_TIMER && exporting_) return 0;
  if (LRESULT result = 0; on_host_message(message, wparam, lparam, result)) return result;
  switch (message) {
    case WM_WININICHANGE: build_image_lists(true); return 0;
    case WM_CONTEXTMENU:
      show_context_menu(lparam);
      return 0;
    case WM_KEYDOWN:
      if ((wparam == 'H' || wparam == 'R') && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) {
        if (wparam == 'R')
          dump_record();
        else
          run_history_dialog(window);
        return 0;
      }
      return win_impl::process_message(message, wparam, lparam);
    case WM_MENUSELECT:
      if (!(HIWORD(wparam) & MF_POPUP)) {
        char hint[256] = {};
        get_text(LOWORD(wparam), hint, sizeof hint, 1);
        update_status_bar(-1, hint);
      }
      return 1;
    case grid_msg::load_columns: {
      sync_object hold(gate_);
      load_columns(false, wparam == 1);
      return 0;
    }
    case grid_msg::restore_selection: restore_selection(true, true); return 0;
    case grid_msg::item_count: set_item_count(static_cast<int>(wparam), static_cast<int>(lparam)); return 0;
    case grid_msg::state: set_status(static_cast<int>(wparam), static_cast<int>(lparam)); return 0;
    case grid_msg::invalidate: InvalidateRect(window, nullptr, TRUE); return 0;
    case grid_msg::arrow_cursor:
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return win_impl::process_message(message, wparam, lparam);
    case grid_msg::query_ready: return on_query_ready();
    case grid_msg::answer_self: return grid_msg::answer_self;
    default: return win_impl::process_message(message, wparam, lparam);
  }
}

LRESULT grid_ctrl::on_query_ready() {
  // A frame may hold a context menu back until the fetch has begun.
  if (frame_) {
    if (HWND frame = frame_->get_frame_value()) SendMessageA(frame, grid_msg::deferred_menu, 0, 0);
    fetch_ready_ = true;
  }
  if (delayed_add_filter_) {
    delayed_add_filter_ = false;
    if (query_state(grid_cmd::filter_add) == 1) execute(grid_cmd::filter_add);
  }
  if (grid_header* bar = owner_ ? owner_->header_bar() : nullptr) {
    bar->enable_edit_remove(query_state(grid_cmd::filter_edit) == 1);
    bar->enable_refresh(query_state(grid_cmd::requery) == 1);
  }
  return 0;
}

LRESULT grid_ctrl::on_paint() {
  sync_object hold(gate_);
  const LRESULT result = default_proc();
  // The list fills what no row covers while it paints: the text goes on top.
  if (HDC dc = GetDC(window)) {
    draw_background_text(dc);
    ReleaseDC(window, dc);
  }
  return result;
}

LRESULT grid_ctrl::on_size(int width, int height, UINT size_type) {
  const LRESULT result = default_proc();
  invalidate_marker_row();
  if (view_state_ != view_state::fetching && view_state_ != view_state::open) InvalidateRect(window, nullptr, TRUE);
  (void)width;
  (void)height;
  (void)size_type;
  return result;
}

LRESULT grid_ctrl::on_command(WPARAM wparam) {
  if (execute(LOWORD(wparam)) == 0) return default_proc();
  return 0;
}

LRESULT grid_ctrl::on_notify(int control_id, NMHDR* header) {
  if (!header) return default_proc();
  switch (header->code) {
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
      if (reinterpret_cast<NMHEADERA*>(header)->iItem == 0 && !show_primary_key()) return 1;
      return default_proc();
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW: {
      const LRESULT result = default_proc();
      invalidate_marker_row();
      return result;
    }
    case NM_RCLICK:
      execute(grid_cmd::columns_property);
      return default_proc();
    default: (void)control_id; return default_proc();
  }
}

LRESULT grid_ctrl::on_set_focus(HWND) {
  update_status_bar(-1, nullptr);
  return default_proc();
}

LRESULT grid_ctrl::on_hscroll(UINT, int, HWND) {
  const LRESULT result = default_proc();
  invalidate_marker_row();
  return result;
}

LRESULT grid_ctrl::on_set_cursor(UINT, UINT) {
  const int state = view_state_;
  if ((state == view_state::opening || state == view_state::fetching || state == view_state::closing) &&
      wait_cursor_) {
    SetCursor(wait_cursor_);
    return 1;
  }
  return default_proc();
}

void grid_ctrl::invalidate_marker_row() {
  const int marker = get_marker_row();
  if (marker >= 0 && window) invalidate_row(marker);
}

void grid_ctrl::invalidate_row(int row) {
  RECT rc{};
  rc.left = LVIR_BOUNDS;
  if (!SendMessageA(window, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rc))) return;
  RECT client;
  GetClientRect(window, &client);
  rc.left = client.left;
  rc.right = client.right;
  InvalidateRect(window, &rc, TRUE);
}

int grid_ctrl::command_state(const char* name) { return query_state(find_id(name)); }
