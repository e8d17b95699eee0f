// What drawing needs of the window manager, a part above it: window
// geometry and styles, the paint cycle, the windows of the process and the
// end of a window. The window manager installs the table at the platform
// attach; before that every entry is null and drawing works on memory DCs
// alone.
#pragma once

#include <functional>

#include "win/user.h"

namespace hb::gdi {

struct window_services {
  decltype(&::GetClientRect) GetClientRect = nullptr;
  decltype(&::GetWindowRect) GetWindowRect = nullptr;
  decltype(&::ClientToScreen) ClientToScreen = nullptr;
  decltype(&::MapWindowPoints) MapWindowPoints = nullptr;
  decltype(&::GetWindow) GetWindow = nullptr;
  decltype(&::GetAncestor) GetAncestor = nullptr;
  decltype(&::GetUpdateRect) GetUpdateRect = nullptr;
  decltype(&::ValidateRect) ValidateRect = nullptr;
  decltype(&::InvalidateRect) InvalidateRect = nullptr;
  decltype(&::SendMessageA) SendMessageA = nullptr;
  decltype(&::GetWindowLongPtrA) GetWindowLongPtrA = nullptr;
  decltype(&::EnumWindows) EnumWindows = nullptr;
  decltype(&::GetClassNameA) GetClassNameA = nullptr;
  decltype(&::GetWindowTextA) GetWindowTextA = nullptr;
  decltype(&::GetSystemMetrics) GetSystemMetrics = nullptr;
  decltype(&::GetWindowThreadProcessId) GetWindowThreadProcessId = nullptr;
  decltype(&::SetWindowPos) SetWindowPos = nullptr;
  decltype(&::GetScrollInfo) GetScrollInfo = nullptr;
  // Called on the destroying thread after WM_NCDESTROY, before the handle
  // is freed (a window's surface goes with it).
  int (*add_window_destroy_listener)(std::function<void(HWND)> listener) = nullptr;
  // Whether the update region asks for its background to be erased;
  // BeginPaint sends WM_ERASEBKGND only then and marks it done.
  bool (*window_needs_erase)(HWND hwnd) = nullptr;
  // The icon a window's caption shows: its own (WM_SETICON), else its
  // class's, small before big; null when it has none.
  HICON (*caption_icon)(HWND hwnd) = nullptr;
  void (*window_erased)(HWND hwnd) = nullptr;
};

void install_window_services(const window_services& services);
// The window manager as drawing reaches it.
const window_services& wm();

}  // namespace hb::gdi
