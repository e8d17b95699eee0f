// hlink_button: a push button drawn as a hyperlink (blue underlined text,
// the hand cursor) that tells its parent when it is clicked or Space is
// typed. It deletes itself with its window.
#pragma once

#include <windows.h>

#include "ui/win_impl.h"

class hlink_button : public win_impl {
 public:
  hlink_button();
  ~hlink_button() override;  // destroys the cursor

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

 private:
  void notify_parent();

  HCURSOR cursor_ = nullptr;
};
