// A window's menu bar. Top-level windows keep their menu in the id slot
// (GWLP_ID), where CreateWindowExA already puts the menu it is given.
#include "menu/menu_model.h"
#include "win/kernel.h"

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) {
    SetLastError(ERROR_CHILD_WINDOW_NOMENU);
    return FALSE;
  }
  if (hMenu && !IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  SetWindowLongPtrA(hWnd, GWLP_ID, reinterpret_cast<LONG_PTR>(hMenu));
  return TRUE;
}

HMENU WINAPI GetMenu(HWND hWnd) {
  if (!IsWindow(hWnd) || (GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) return nullptr;
  auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(hWnd, GWLP_ID));
  return IsMenu(menu) ? menu : nullptr;
}

// Headless, the bar is drawn with the window; there is nothing to refresh.
BOOL WINAPI DrawMenuBar(HWND hWnd) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}
