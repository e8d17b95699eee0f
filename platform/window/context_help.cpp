// Context help on top-level windows: after SC_CONTEXTHELP the window holds
// the mouse with the help cursor, and its next click asks the control under
// the mouse for help (WM_HELP); Esc or a click outside ends it quietly.
#include "window/internal.h"

namespace hb::win {
namespace {

HWND& waiting_window() {
  thread_local HWND h = nullptr;
  return h;
}

void end_context_help() {
  HWND h = waiting_window();
  waiting_window() = nullptr;
  if (h && GetCapture() == h) ReleaseCapture();
}

// The innermost visible window under a point of the screen.
HWND deepest_child(HWND top, POINT screen) {
  HWND target = top;
  for (HWND c = GetWindow(target, GW_CHILD); c;) {
    RECT r;
    GetWindowRect(c, &r);
    if (IsWindowVisible(c) && PtInRect(&r, screen)) {
      target = c;
      c = GetWindow(c, GW_CHILD);
    } else {
      c = GetWindow(c, GW_HWNDNEXT);
    }
  }
  return target;
}

void help_click(HWND hwnd, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  RECT client;
  GetClientRect(hwnd, &client);
  end_context_help();
  if (!PtInRect(&client, p)) return;
  POINT screen = p;
  ClientToScreen(hwnd, &screen);
  HWND target = deepest_child(hwnd, screen);
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  hi.iCtrlId = target == hwnd ? 0 : GetDlgCtrlID(target);
  hi.hItemHandle = target;
  // The help id SetWindowContextHelpId keeps as a property of the window.
  hi.dwContextId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(GetPropA(target, "HbContextHelpId")));
  hi.MousePos = screen;
  SendMessageA(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

}  // namespace

void start_context_help(HWND hwnd) {
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) return;
  waiting_window() = hwnd;
  SetCapture(hwnd);
  SetCursor(LoadCursorA(nullptr, IDC_HELP));
}

bool context_help_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  HWND waiting = waiting_window();
  if (!waiting) return false;
  *result = 0;
  if (msg == WM_KEYDOWN && wparam == VK_ESCAPE) {
    end_context_help();
    return true;
  }
  if (hwnd != waiting) return false;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      help_click(hwnd, lparam);
      return true;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, IDC_HELP));
      *result = TRUE;
      return true;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
    case WM_DESTROY:
      waiting_window() = nullptr;
      return false;
  }
  return false;
}

}  // namespace hb::win
