// The file dialogs' hook: the frame and its children subclassed so that no context menu or help opens.
#include "file_dialog_hook.h"

namespace {

// Puts message filters on a file dialog's windows while the dialog starts. The hook procedure
// waits for WM_INITDIALOG, subclasses the frame's child windows and then the frame itself. The
// frame's filter goes on looking for the file list's host, which can appear after that first pass.
constexpr int kFileListHost = 1121;

bool swallowed(UINT message) {
  return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_CONTEXTMENU;
}

template <class Filter>
void subclass(HWND target) {
  // A failed attach leaves the filter without a window whose end would delete it, so it is deleted
  // here.
  auto* filter = new Filter;
  if (!filter->attach(target, false)) delete filter;
}

BOOL CALLBACK subclass_child(HWND child, LPARAM) {
  subclass<filter_window>(child);
  return TRUE;
}

}  // namespace

LRESULT filter_window::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (swallowed(message)) return 0;
  return win_impl::process_message(message, wparam, lparam);
}

LRESULT file_open_window::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (window) {
    HWND list = GetDlgItem(window, kFileListHost);
    // Compared by handle, so the same host is not subclassed again with every message, while a new
    // one gets its own filter.
    if (list && list != list_seen) {
      list_seen = list;
      subclass<filter_window>(list);
    }
  }
  if (message == WM_HELP) return TRUE;
  return filter_window::process_message(message, wparam, lparam);
}

UINT_PTR CALLBACK file_dialog_hook(HWND hook_dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  // An Explorer-style hook gets a child dialog of its own; the visible dialog is that child's
  // parent.
  HWND frame = GetParent(hook_dialog);
  if (!frame) return 0;
  EnumChildWindows(frame, subclass_child, 0);
  subclass<file_open_window>(frame);
  return 0;
}
