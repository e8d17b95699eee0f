// The system menu of a top-level window: made on first use with the
// window's commands, brought up to the window's state before it opens, and
// destroyed with the window.
#include <map>
#include <mutex>

#include "core/last_error.h"
#include "menu/menu_loop.h"
#include "window/window_events.h"

namespace hb::menu {
namespace {

// Keeps a system menu for each window that has asked for one, in a map behind a mutex.
// GetSystemMenu creates the menu when none is stored, and prepared_system_menu greys its commands
// to match the window's style. forget drops and destroys it, either on a revert or through the
// listener that watch_system_menus installs, which has to be in place before windows are
// destroyed.
struct system_menus {
  std::mutex m;
  std::map<HWND, HMENU> by_window;
};
system_menus& menus() {
  static auto* s = new system_menus;
  return *s;
}

HMENU make_system_menu() {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  return m;
}

void forget(HWND hwnd) {
  HMENU gone = nullptr;
  {
    std::lock_guard<std::mutex> g(menus().m);
    auto it = menus().by_window.find(hwnd);
    if (it == menus().by_window.end()) return;
    gone = it->second;
    menus().by_window.erase(it);
  }
  // Runs after the lock is released, so nothing that DestroyMenu sets off can block on this mutex.
  DestroyMenu(gone);
}

}  // namespace

void watch_system_menus() {
  win::add_window_destroy_listener(forget);
}

HMENU prepared_system_menu(HWND hwnd) {
  HMENU m = GetSystemMenu(hwnd, FALSE);
  if (!m) return nullptr;
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  bool min = (style & WS_MINIMIZE) != 0, max = (style & WS_MAXIMIZE) != 0;
  auto enable = [&](UINT id, bool on) {
    EnableMenuItem(m, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  // A maximized window gets Restore but not Move, Size or Maximize. A plain one has Restore
  // greyed, and the rest follows its frame and box styles. Close is left as it is.
  enable(SC_RESTORE, min || max);
  enable(SC_MOVE, !max);
  enable(SC_SIZE, !min && !max && (style & WS_THICKFRAME));
  enable(SC_MINIMIZE, !min && (style & WS_MINIMIZEBOX));
  enable(SC_MAXIMIZE, !max && (style & WS_MAXIMIZEBOX));
  return m;
}

}  // namespace hb::menu

HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  using namespace hb::menu;
  if (!IsWindow(hWnd)) return hb::fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (!(GetWindowLongA(hWnd, GWL_STYLE) & WS_SYSMENU)) return nullptr;
  if (bRevert) {
    // The next call without bRevert finds no entry and builds a fresh menu, which undoes changes
    // made to the old one.
    forget(hWnd);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(menus().m);
    auto it = menus().by_window.find(hWnd);
    if (it != menus().by_window.end()) {
      if (IsMenu(it->second)) return it->second;
      menus().by_window.erase(it);  // destroyed by its window's code
    }
  }
  // Built without the lock, so two threads can both get this far. emplace keeps the first menu,
  // and the later thread destroys its own and returns the stored one.
  HMENU made = make_system_menu();
  std::lock_guard<std::mutex> g(menus().m);
  auto [it, added] = menus().by_window.emplace(hWnd, made);
  if (!added) {
    DestroyMenu(made);  // another thread made it first
    return it->second;
  }
  return made;
}
