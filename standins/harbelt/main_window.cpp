// The host's main window: the plug-in list, the selected plug-in's node view, its menus.
#include "main_window.h"

#include <cstdio>

#include "interfaces/plugin_embedding.h"

namespace {

constexpr int kListId = 1;
constexpr uint32_t kItemMask = item_info_mask::display_text | item_info_mask::key_name |
                               item_info_mask::icon | item_info_mask::state | item_info_mask::menu;

HMENU host_popup(bool enabled) {
  HMENU popup = CreatePopupMenu();
  const UINT state = enabled ? MF_ENABLED : MF_GRAYED;
  AppendMenuA(popup, MF_STRING | state, host_command::properties, "&Properties");
  AppendMenuA(popup, MF_STRING | state, host_command::refresh_statistics, "&Refresh statistics");
  return popup;
}

}  // namespace

main_window::~main_window() {
  close_view();
  if (window) {
    drop_menu();
    DestroyWindow(window);
  }
}

HWND main_window::create() {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = window_proc;
  window_class.lpszClassName = main_window_class;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassA(&window_class);
  window = CreateWindowExA(0, main_window_class, main_window_title, WS_OVERLAPPEDWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, 720, 480, nullptr, nullptr, nullptr, this);
  if (!window) return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 0, 0,
                         plugin_list_width, client.bottom, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
  for (const hosted_plugin& hosted : plugins)
    SendMessageA(list, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(hosted.title.empty() ? hosted.file.c_str()
                                                               : hosted.title.c_str()));
  host.main_window = window;
  if (!plugins.empty()) SendMessageA(list, LB_SETCURSEL, 0, 0);
  select(plugins.empty() ? -1 : 0);
  return window;
}

RECT main_window::view_rect() const {
  RECT r{};
  GetClientRect(window, &r);
  r.left = plugin_list_width;
  return r;
}

void main_window::close_view() {
  if (!view_part) return;
  view_part->destroy_window();
  view_part = nullptr;
  view = nullptr;
}

void main_window::select(int index) {
  close_view();
  // A plug-in the feed unloaded stays in the list without an object.
  selected = index >= 0 && index < static_cast<int>(plugins.size()) && plugins[index].plugin ? index : -1;
  if (selected < 0) {
    build_menu(nullptr, nullptr);
    return;
  }
  hosted_plugin& hosted = plugins[selected];
  auto* tree =
      static_cast<harbelt_plugin_tree*>(hosted.plugin->query_interface(IID_harbelt_plugin_tree));
  const plugin_node node = tree ? tree->get_root() : 0;
  char display[1024] = {}, key[1024] = {};
  plugin_item_info info;
  info.mask = kItemMask;
  info.display_text = display;
  info.display_text_size = sizeof display;
  info.key_name = key;
  info.key_name_size = sizeof key;
  if (!node || !tree->get_item_info(node, &info)) {
    std::printf("[harbelt] %s: no node to show\n", hosted.file.c_str());
    build_menu(nullptr, nullptr);
    return;
  }
  if (info.icon) DestroyIcon(info.icon);
  std::printf("[harbelt] %s: node \"%s\" (%s) state %u%s\n", hosted.file.c_str(), display, key,
              info.state, info.menu ? " with a menu" : "");
  // The menu bar first: the view takes the client area that it leaves.
  build_menu(info.menu, hosted.title.empty() ? hosted.file.c_str() : hosted.title.c_str());
  if (info.state & item_state_has_view) {
    view_part = tree->get_window(node);
    plugin_window_create_info create;
    create.parent = window;
    create.host_node_id = static_cast<uint32_t>(selected + 1);
    create.position = view_rect();
    HWND made = nullptr;
    if (view_part && view_part->create_window(&create, &made) && made) view = made;
    std::printf("[harbelt] %s: node view %s\n", hosted.file.c_str(), view ? "shown" : "not made");
  }
  std::fflush(stdout);
  print_counters(hosted);
}

void main_window::drop_menu() {
  if (HMENU old = GetMenu(window)) {
    // The plug-in's menu is its own: taken out before ours is destroyed.
    if (plugin_popup) RemoveMenu(old, GetMenuItemCount(old) - 1, MF_BYPOSITION);
    SetMenu(window, nullptr);
    DestroyMenu(old);
  }
  plugin_popup = nullptr;
}

void main_window::build_menu(HMENU plugin_menu, const char* title) {
  drop_menu();
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(host_popup(selected >= 0)), "&Plug-in");
  if (plugin_menu) {
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugin_menu), title);
    plugin_popup = plugin_menu;
  }
  SetMenu(window, bar);
}

void main_window::print_counters(hosted_plugin& hosted) {
  auto* counters =
      static_cast<stat_events_int*>(hosted.plugin->query_interface(IID_stat_events_int));
  if (!counters) return;
  for (void* at = counters->get_first_counter(); at; at = counters->get_next_counter(at)) {
    char caption[128] = {};
    counter_info info;
    info.mask = counter_info_mask::caption | counter_info_mask::id;
    info.caption = caption;
    info.caption_size = sizeof caption;
    counters->get_counter_info(at, &info);
    std::printf("[harbelt] %s: counter %u \"%s\"\n", hosted.file.c_str(), info.id, caption);
  }
  std::printf("[harbelt] %s: time span %d\n", hosted.file.c_str(), counters->get_time_span());
  std::fflush(stdout);
}

void main_window::on_command(UINT id, UINT notification) {
  if (id == kListId) {
    if (notification == LBN_SELCHANGE)
      select(static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)));
    return;
  }
  if (selected < 0 || !plugins[selected].plugin) return;
  hosted_plugin& hosted = plugins[selected];
  if (id == host_command::properties) {
    HWND parent = window;
    send_command(hosted, plugin_command::open_properties, &parent, 0);
  } else if (id == host_command::refresh_statistics) {
    send_command(hosted, plugin_command::refresh_statistics, nullptr, 0);
    print_counters(hosted);
  } else {
    uint32_t command = id;
    send_command(hosted, plugin_command::menu_command, &command, 0,
                 " (id " + std::to_string(id) + ")");
  }
}

void main_window::show_context_menu(int x, int y) {
  HMENU popup = host_popup(selected >= 0);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, window, nullptr));
  DestroyMenu(popup);
  if (chosen) on_command(chosen, 0);
}

namespace {

HWND find_control(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id) return child;
    if (HWND found = find_control(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

LRESULT main_window::click_in_view(int index, int control_id) {
  if (index != selected) {
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    select(index);
  }
  HWND control = view ? find_control(view, control_id) : nullptr;
  if (!control || !IsWindowVisible(control) || !IsWindowEnabled(control)) return 0;
  SendMessageA(control, BM_CLICK, 0, 0);
  return 1;
}

LRESULT main_window::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: on_command(LOWORD(wparam), HIWORD(wparam)); return 0;
    case main_window_plugin_going:
      if (selected == static_cast<int>(wparam)) {
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        select(-1);
      }
      return 0;
    case main_window_click_in_view: return click_in_view(static_cast<int>(wparam), static_cast<int>(lparam));
    case WM_CONTEXTMENU:
      show_context_menu(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      return 0;
    case WM_SIZE: {
      const int width = LOWORD(lparam), height = HIWORD(lparam);
      if (list) MoveWindow(list, 0, 0, plugin_list_width, height, TRUE);
      if (view) MoveWindow(view, plugin_list_width, 0, width - plugin_list_width, height, TRUE);
      return 0;
    }
    default: return DefWindowProcA(window, message, wparam, lparam);
  }
}

LRESULT CALLBACK main_window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<main_window*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<main_window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return self ? self->on_message(message, wparam, lparam)
              : DefWindowProcA(hwnd, message, wparam, lparam);
}
