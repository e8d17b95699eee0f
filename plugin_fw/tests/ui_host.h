// A parent window for the framework's controls in tests: a win_impl, so the
// notifications and owner drawing of its children are reflected to their
// objects as in the system's own windows; it records the commands it gets.
#pragma once

#include <vector>

#include <windows.h>

#include "base/module.h"
#include "ui/win_impl.h"

struct ui_host : win_impl {
  std::vector<WPARAM> commands;
  HMENU (*make_menu)() = nullptr;  // the answer to the menu button's request
  int menu_requests = 0;

  ui_host() {
    get_module()->init(GetModuleHandleA(nullptr));
    create(WS_POPUP | WS_VISIBLE, RECT{30, 30, 430, 330}, "host", nullptr, nullptr);
  }
  ~ui_host() override {
    if (window) DestroyWindow(window);
  }
  LRESULT on_command(WPARAM wparam) override {
    commands.push_back(wparam);
    return 0;
  }
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_USER + 273) {
      ++menu_requests;
      return reinterpret_cast<LRESULT>(make_menu ? make_menu() : nullptr);
    }
    return win_impl::process_message(message, wparam, lparam);
  }
};
