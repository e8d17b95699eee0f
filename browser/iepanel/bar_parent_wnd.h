// The explorer bar's frame (the pane dialog's grand-parent), subclassed so
// that it stays exactly as wide as the side bar and cannot be dragged
// wider at its right edge.
#pragma once

#include <windows.h>

#include "ui/win_impl.h"

class bar_parent_wnd : public win_impl {
 public:
  void watch(HWND side_bar, HWND dialog) {
    side_bar_ = side_bar;
    dialog_ = dialog;
  }
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  bool side_bar_shown() const { return side_bar_ && IsWindow(side_bar_) && IsWindowVisible(side_bar_); }

  HWND side_bar_ = nullptr;
  HWND dialog_ = nullptr;
};

// The keyboard hook that lets Tab and the other dialog keys reach the
// bars' dialogs while the browser runs its own message loop.
void hook_dialog_keys(HWND dialog);
void unhook_dialog_keys(HWND dialog);
