// A window's menu bar. Top-level windows keep their menu in the id slot
// (GWLP_ID), where CreateWindowExA already puts the menu it is given.
#include "core/last_error.h"
#include "menu/menu_loop.h"
#include "win/kernel.h"

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  if (!IsWindow(hWnd)) return hb::fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) return hb::fail(ERROR_CHILD_WINDOW_NOMENU, FALSE);
  if (hMenu && !IsMenu(hMenu)) return hb::fail(ERROR_INVALID_MENU_HANDLE, FALSE);
  SetWindowLongPtrA(hWnd, GWLP_ID, reinterpret_cast<LONG_PTR>(hMenu));
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hWnd) {
  if (!IsWindow(hWnd) || (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) return nullptr;
  auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(hWnd, GWLP_ID));
  return IsMenu(menu) ? menu : nullptr;
}

// The bar is drawn again at once, with its highlighted title while its
// loop runs.
BOOL WINAPI DrawMenuBar(HWND hWnd) {
  if (!IsWindow(hWnd)) return hb::fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  hb::menu::menu_loop* loop = hb::menu::active_loop();
  bool lit = loop && loop->owner == hWnd && loop->kind == hb::menu::loop_kind::bar;
  if (GetMenu(hWnd)) hb::menu::draw_bar(hWnd, lit ? loop->levels[0].hot : -1);
  return TRUE;
}
