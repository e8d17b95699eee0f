// menu_btn: a push button that drops a pop-up menu down under itself; the
// parent builds the menu when asked (WM_HB_GET_BUTTON_MENU) and receives the
// chosen command as WM_COMMAND. The statistics pane's preset button.
#pragma once

#include "plugin_fw/ui/custom_draw_button.h"

// Sent to the parent: wparam = the button's control id; the answer is a new
// menu that the button takes over, or null.
constexpr UINT WM_HB_GET_BUTTON_MENU = WM_USER + 273;

class menu_btn : public custom_draw_button {
 public:
  menu_btn() = default;
  ~menu_btn() override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  // The button becomes owner-drawn.
  void on_attach() override;
  LRESULT on_mouse_move(POINT* pt) override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_key_down(UINT vkey) override;
  LRESULT on_reflected_message(MSG* parent_message, int* handled) override;

  // A filled triangle pointing down, right of the caption.
  void draw_arrow(HDC dc, const RECT* caption, bool enabled) override;
  int get_arrow_width() override { return 0; }
  virtual void on_mouse_leave();

  HMENU menu = nullptr;  // owned
  DWORD last_close = 0;  // tick count when the menu last closed
  // No menu has closed yet: the first click is never taken for a closing one,
  // however early after start-up it comes.
  bool closed_once = false;
  bool pressed = false;  // the menu is showing
  bool hot = false;      // the mouse is over the button

 private:
  LRESULT drop_menu();
};
