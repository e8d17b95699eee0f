// The window manager's functions that drawing calls, referenced weakly: the
// drawing part builds and runs (memory DCs, bitmaps, text) whether or not
// the window manager is linked into the same library yet.
#pragma once

#include "win/kernel.h"
#include "win/user.h"

extern "C" {
#pragma weak SetLastError
#pragma weak GetClientRect
#pragma weak GetWindowRect
#pragma weak ClientToScreen
#pragma weak MapWindowPoints
#pragma weak IsWindow
#pragma weak IsWindowVisible
#pragma weak GetWindow
#pragma weak GetParent
#pragma weak GetUpdateRect
#pragma weak ValidateRect
#pragma weak InvalidateRect
#pragma weak SendMessageA
#pragma weak GetWindowLongPtrA
#pragma weak EnumWindows
#pragma weak GetClassNameA
#pragma weak GetWindowTextA
#pragma weak GetSystemMetrics
}

#include "window/window_events.h"

extern "C" {
#pragma weak GetAncestor
#pragma weak GetWindowThreadProcessId
#pragma weak SetWindowPos
}
namespace hb {
int add_window_destroy_listener(window_destroy_listener fn) __attribute__((weak));
bool window_needs_erase(HWND hwnd) __attribute__((weak));
void window_erased(HWND hwnd) __attribute__((weak));
}  // namespace hb
