// The host's main window, "Quellor Harbelt Firewall": the list of loaded
// plug-ins and, beside it, the selected plug-in's node view; its menu bar
// holds the host's plug-in commands and the selected plug-in's own menu.
#pragma once

#include <vector>

#include <windows.h>

#include "interfaces/plugin_embedding.h"
#include "plugin_host.h"

inline constexpr char main_window_title[] = "Quellor Harbelt Firewall";
inline constexpr char main_window_class[] = "HarbeltMainWindow";

// The host's menu commands.
namespace host_command {
constexpr UINT properties = 0x7F01;          // code 35 to the selected plug-in
constexpr UINT refresh_statistics = 0x7F02;  // code 33, then its counters printed
}  // namespace host_command

// Sent to the main window before the plug-in at wParam (its index) unloads
// while the host runs: its view, shown or not, goes first.
constexpr UINT main_window_plugin_going = WM_APP + 7;
// Sent to the main window to click, as a person would, the control whose id
// is lParam in the node view of the plug-in at wParam (its index), which
// the window shows first: 1 when it was clicked, 0 when it is not there.
constexpr UINT main_window_click_in_view = WM_APP + 8;

// Width of the plug-in list at the left of the client area.
constexpr int plugin_list_width = 160;

class main_window {
 public:
  main_window(host_services& host, std::vector<hosted_plugin>& plugins)
      : host(host), plugins(plugins) {}
  ~main_window();
  main_window(const main_window&) = delete;
  main_window& operator=(const main_window&) = delete;

  // Creates the window with the plug-ins listed and the first selected.
  HWND create();
  HWND handle() const { return window; }
  HWND view_window() const { return view; }
  // Shows the plug-in at index (-1: none) with its node view and menu.
  void select(int index);
  // Takes down the view before the plug-ins go.
  void close_view();

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void on_command(UINT id, UINT notification);
  void show_context_menu(int x, int y);
  void build_menu(HMENU plugin_menu, const char* title);
  void drop_menu();
  void print_counters(hosted_plugin& hosted);
  LRESULT click_in_view(int index, int control_id);
  RECT view_rect() const;

  host_services& host;
  std::vector<hosted_plugin>& plugins;
  HWND window = nullptr;
  HWND list = nullptr;
  HWND view = nullptr;
  harbelt_plugin_window* view_part = nullptr;
  HMENU plugin_popup = nullptr;  // the plug-in's, in our menu bar but not ours
  int selected = -1;
};
