// Helpers of the dialog tests: a dialog procedure that records what it
// gets, a loop that runs a modeless dialog's messages through
// IsDialogMessageA, and the test program's instance.
#pragma once

#include <functional>
#include <vector>

#include "windows.h"
#include <hb_testing.h>
#include "win/controls.h"
#include "win/dialog.h"

namespace dtest {

struct command {
  int id;
  int code;
};

struct dialog_log {
  std::vector<command> commands;
  std::vector<HELPINFO> helps;
  WPARAM init_wparam = 0;
  LPARAM init_lparam = 0;
  INT_PTR init_answer = TRUE;
  bool end_on_ok = true;  // IDOK / IDCANCEL end a modal dialog
  std::function<void(HWND)> on_init;
};

inline dialog_log& log() {
  static dialog_log l;
  return l;
}

inline INT_PTR CALLBACK recording_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG:
      log().init_wparam = wparam;
      log().init_lparam = lparam;
      if (log().on_init) log().on_init(dlg);
      return log().init_answer;
    case WM_COMMAND:
      log().commands.push_back({LOWORD(wparam), HIWORD(wparam)});
      if (log().end_on_ok && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) && HIWORD(wparam) == BN_CLICKED)
        EndDialog(dlg, LOWORD(wparam));
      return TRUE;
    case WM_HELP:
      log().helps.push_back(*reinterpret_cast<HELPINFO*>(lparam));
      return TRUE;
  }
  return FALSE;
}

inline HINSTANCE self() { return GetModuleHandleA(nullptr); }

// Dispatches the thread's messages as a modeless dialog's loop does.
inline void pump_dialog(HWND dlg) {
  MSG m;
  for (int i = 0; i < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

inline void press(HWND dlg, UINT vkey, bool shift = false, bool alt = false) {
  if (shift) HbInputKey(VK_SHIFT, TRUE);
  if (alt) HbInputKey(VK_MENU, TRUE);
  HbInputKeyPress(vkey);
  if (alt) HbInputKey(VK_MENU, FALSE);
  if (shift) HbInputKey(VK_SHIFT, FALSE);
  pump_dialog(dlg);
}

// A dialog handler from a lambda, set for the scope.
struct scripted {
  std::function<BOOL(HWND, int)> fn;
  explicit scripted(std::function<BOOL(HWND, int)> f) : fn(std::move(f)) {
    HbSetDialogHandler([](void* ctx, HWND d, int step) { return static_cast<scripted*>(ctx)->fn(d, step); }, this);
  }
  ~scripted() { HbSetDialogHandler(nullptr, nullptr); }
};

}  // namespace dtest
