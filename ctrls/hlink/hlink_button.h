// hlink_button: a push button drawn as a hyperlink (underlined text in one of
// two looks, a hand cursor) that tells its parent when it is clicked or Space is
// typed. It deletes itself with its window. A static library of its own:
// hb_ctrls and bannerguard subclass their buttons with it.
#pragma once

#include <windows.h>

#include "ui/win_impl.h"

// How the link looks and redraws; each module keeps the one its users know.
enum class hlink_look {
  // DEFAULT_GUI_FONT in a fixed blue over the button face.
  fixed_blue,
  // The parent's font in the system's hot-light colour (grey text when
  // disabled) over the parent's own background; an owner-drawn button.
  system_colors,
};

class hlink_button : public win_impl {
 public:
  // alignment: 0 left, 1 centre, 2 right; cursor: shown over the button
  // and destroyed with it (null: none).
  hlink_button(int alignment, HCURSOR cursor, hlink_look look = hlink_look::fixed_blue);
  ~hlink_button() override;

  bool attach(HWND hwnd, bool own_class) override;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_paint() override;
  LRESULT on_erase_bkgnd(HDC hdc) override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_lbutton_up(POINT* pt) override;
  LRESULT on_char(UINT ch) override;
  // Space is the link's own: the button's click on its release would tell
  // the parent a second time.
  LRESULT on_key_down(UINT vkey) override;
  LRESULT on_key_up(UINT vkey) override;
  LRESULT on_set_cursor(UINT mouse_message, UINT hit_test) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_kill_focus(HWND receiving) override;
  LRESULT on_enable(bool enabled) override;
  LRESULT on_lbutton_dblclk(POINT* pt) override;

 private:
  void notify_parent();
  HFONT create_link_font();
  // The transparent look shows the parent through: redraw both.
  void redraw();

  int alignment_ = 0;
  HCURSOR cursor_ = nullptr;
  hlink_look look_ = hlink_look::fixed_blue;
};
