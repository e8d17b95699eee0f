// What the default window procedure needs of menus, a part above it:
// entering the menu loop of a top-level window (its menu bar or its system
// menu) and ending the calling thread's menu loop. The menu part installs
// the table at the platform attach; before that the keys and clicks that
// would enter a menu do nothing.
#pragma once

#include "win/user.h"

namespace hb::win {

struct menu_services {
  // WM_SYSCOMMAND SC_KEYMENU (lparam: the character typed with Alt, 0 for
  // Alt or F10 alone) or SC_MOUSEMENU (a press on the menu bar or the
  // system menu's place, lparam the screen point) on a top-level window.
  void (*enter_menu)(HWND hwnd, WPARAM command, LPARAM lparam) = nullptr;
  // WM_CANCELMODE reached a window: the calling thread's menu loop ends.
  void (*cancel_menu)(HWND hwnd) = nullptr;
};

void install_menu_services(const menu_services& services);
const menu_services& menu_hooks();

// A menu loop ended: the Alt press that may have ended it does not enter
// the menu bar again when it is released.
void forget_alt_press();

}  // namespace hb::win
