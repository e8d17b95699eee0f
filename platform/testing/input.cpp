// Test input through the layer's input driver, dispatched before returning,
// and scripts that modal loops run.
#include <hb_testing.h>
#include "hb_input.h"

#include <utility>

namespace hbtest {
namespace {

// Modifiers go down shift first and come up in the reverse order.
void hold(unsigned modifiers) {
  if (modifiers & with_shift) HbInputKey(VK_SHIFT, TRUE);
  if (modifiers & with_ctrl) HbInputKey(VK_CONTROL, TRUE);
  if (modifiers & with_alt) HbInputKey(VK_MENU, TRUE);
}

void release(unsigned modifiers) {
  if (modifiers & with_alt) HbInputKey(VK_MENU, FALSE);
  if (modifiers & with_ctrl) HbInputKey(VK_CONTROL, FALSE);
  if (modifiers & with_shift) HbInputKey(VK_SHIFT, FALSE);
}

}  // namespace

POINT screen_point(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

void pump() { HbPumpMessages(); }

void click(HWND hwnd, POINT client, UINT button) {
  POINT p = screen_point(hwnd, client);
  HbInputClick(button, p.x, p.y);
  pump();
}

void double_click(HWND hwnd, POINT client, UINT button) {
  POINT p = screen_point(hwnd, client);
  HbInputDoubleClick(button, p.x, p.y);
  pump();
}

void click(HWND hwnd, UINT button) {
  HbInputClickWindow(hwnd, button);
  pump();
}

void move_mouse(HWND hwnd, POINT client) {
  POINT p = screen_point(hwnd, client);
  HbInputMouseMove(p.x, p.y);
  pump();
}

void drag(HWND hwnd, POINT from, POINT to, UINT button) {
  POINT a = screen_point(hwnd, from), b = screen_point(hwnd, to);
  HbInputMouseMove(a.x, a.y);
  HbInputMouseButton(button, TRUE, a.x, a.y);
  pump();
  HbInputMouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
  pump();
  HbInputMouseMove(b.x, b.y);
  pump();
  HbInputMouseButton(button, FALSE, b.x, b.y);
  pump();
}

void press(UINT vkey, unsigned modifiers) {
  hold(modifiers);
  HbInputKeyPress(vkey);
  release(modifiers);
  pump();
}

void type(LPCSTR text) {
  HbInputText(text);
  pump();
}

void pump_dialog(HWND dialog) {
  MSG m;
  for (int i = 0; i < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (!IsDialogMessageA(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

void press_in_dialog(HWND dialog, UINT vkey, unsigned modifiers) {
  hold(modifiers);
  HbInputKeyPress(vkey);
  release(modifiers);
  pump_dialog(dialog);
}

modal_script::modal_script(std::function<bool(HWND, int)> act) : act_(std::move(act)) {
  HbSetDialogHandler(
      [](void* context, HWND dialog, int step) -> BOOL {
        return (*static_cast<std::function<bool(HWND, int)>*>(context))(dialog, step) ? TRUE : FALSE;
      },
      &act_);
}

modal_script::~modal_script() { HbSetDialogHandler(nullptr, nullptr); }

menu_script::menu_script(std::function<bool(HWND, int)> act) : act_(std::move(act)) {
  HbSetMenuHandler(
      [](void* context, HWND owner, int step) -> BOOL {
        return (*static_cast<std::function<bool(HWND, int)>*>(context))(owner, step) ? TRUE : FALSE;
      },
      &act_);
}

menu_script::~menu_script() { HbSetMenuHandler(nullptr, nullptr); }

POINT menu_item_point(HWND owner, HMENU menu, int position) {
  RECT r;
  if (position < 0 || !GetMenuItemRect(owner, menu, static_cast<UINT>(position), &r)) return POINT{-1, -1};
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace hbtest
