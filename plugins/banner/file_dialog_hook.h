// The hook of bannerguard's file dialogs: the dialog's frame and its child
// windows swallow right clicks and context menus, and the frame help
// requests, so that the shell's menus and help cannot be reached from a
// dialog that runs as the logged-on user. Used by the sheet's pages.
#pragma once

#include <windows.h>

#include "ui/win_impl.h"

// Subclasses one window; deletes itself when its window is destroyed.
class filter_window : public win_impl {
 public:
  filter_window() { delete_after_destroy = 1; }
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// The frame: also help requests, and the file list's host window (child
// 1121) subclassed whenever a new one appears.
class file_open_window : public filter_window {
 public:
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  HWND list_seen = nullptr;
};

// The Explorer-style hook procedure of OPENFILENAMEA (OFN_ENABLEHOOK).
UINT_PTR CALLBACK file_dialog_hook(HWND hook_dialog, UINT message, WPARAM wparam, LPARAM lparam);
