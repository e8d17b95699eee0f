// Input for tests as a user gives it: clicks at a point of a window, keys
// with modifiers held, typed text. Each goes through the layer's input
// driver (HbInput…) and is then dispatched, so the window has handled it
// when the call returns. Inside a modal loop, call the driver directly and
// let the loop dispatch.
#pragma once

#include <hb_testing.h>
#include <windows.h>

#include "hb_waits.h"

namespace hbtest {

// Keys held down around a key press.
enum modifier_keys : unsigned { no_modifiers = 0, with_shift = 1, with_ctrl = 2, with_alt = 4 };

// Where a point of a window's client area is on the screen.
POINT screen_point(HWND hwnd, POINT client);
// Dispatches everything queued for the thread.
void pump();

// Clicks (or double-clicks) a point of a window's client area.
void click(HWND hwnd, POINT client, UINT button = VK_LBUTTON);
void double_click(HWND hwnd, POINT client, UINT button = VK_LBUTTON);
// Clicks the centre of a window's client area (a control).
void click(HWND hwnd, UINT button = VK_LBUTTON);
// Moves the mouse over a point of a window's client area.
void move_mouse(HWND hwnd, POINT client);
// Presses the button at one point, moves by way of the middle, releases at
// the other, dispatching after each step.
void drag(HWND hwnd, POINT from, POINT to, UINT button = VK_LBUTTON);

// Presses and releases a key with modifiers held.
void press(UINT vkey, unsigned modifiers = no_modifiers);
// Types text as key presses.
void type(LPCSTR text);

// For modeless dialogs: dispatches the thread's messages through
// IsDialogMessageA as the dialog's own loop does.
void pump_dialog(HWND dialog);
// press() with the dialog's loop dispatching.
void press_in_dialog(HWND dialog, UINT vkey, unsigned modifiers = no_modifiers);

// A script for the modal dialogs shown while it lives: the modal loop calls
// act with its dialog and the step (0, 1, ...) whenever it is idle; act does
// what a person would (HbInput…, EndDialog) without dispatching, and returns
// true to be called again.
class modal_script {
 public:
  explicit modal_script(std::function<bool(HWND dialog, int step)> act);
  ~modal_script();
  modal_script(const modal_script&) = delete;
  modal_script& operator=(const modal_script&) = delete;

 private:
  std::function<bool(HWND, int)> act_;
};

// A script for the menu loops run while it lives (the menu bar, the system
// menu, TrackPopupMenu): the loop calls act with the window that owns the
// menu and the step whenever it is idle; act gives input as a person would
// (HbInput…, HbOpenMenuBarPopup, the points below) without dispatching, and
// returns true to be called again. A loop left open when act is done
// closes at once.
class menu_script {
 public:
  explicit menu_script(std::function<bool(HWND owner, int step)> act);
  ~menu_script();
  menu_script(const menu_script&) = delete;
  menu_script& operator=(const menu_script&) = delete;

 private:
  std::function<bool(HWND, int)> act_;
};

// The screen centre of an item of an open menu, or of a title of the
// window's menu bar (GetMenuItemRect); (-1, -1) when it is not shown.
POINT menu_item_point(HWND owner, HMENU menu, int position);

}  // namespace hbtest
