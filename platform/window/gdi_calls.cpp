// The window manager and drawing, the part below it: the window manager's
// calls into drawing, and the services it installs into drawing at the
// platform attach (window geometry, the paint cycle, the end of a window).
#include "attach/attach.h"
#include "gdi/window_services.h"
#include "window/internal.h"
#include "window/resource_services.h"
#include "window/window_events.h"
#include "win/gdi.h"

namespace hb::win {
namespace {

// Built on first use, so install_resource_services does not depend on the order in which statics
// are initialised.
resource_services& resources() {
  static resource_services r;
  return r;
}

int listen_for_destroy(std::function<void(HWND)> listener) { return add_window_destroy_listener(std::move(listener)); }

}  // namespace

bool gdi_fill_background(HWND hwnd, HDC dc, HBRUSH brush) {
  if (!dc) return false;
  // A class background may name a system colour as index + 1.
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // Example: COLOR_WINDOW is 5, so a class gives 6 and gets GetSysColorBrush(5). Zero is no brush
  // and is passed on unchanged; larger values are taken as real brush handles.
  if (v > 0 && v <= COLOR_MENUBAR + 1) brush = GetSysColorBrush(static_cast<int>(v - 1));
  RECT r;
  GetClientRect(hwnd, &r);
  return FillRect(dc, &r, brush) != 0;
}

// A BeginPaint and EndPaint pair with no drawing between them marks the update region as painted.
bool gdi_paint_validate(HWND hwnd) {
  PAINTSTRUCT ps;
  if (!BeginPaint(hwnd, &ps)) return false;
  EndPaint(hwnd, &ps);
  return true;
}

bool gdi_region_box(HRGN region, RECT* box) {
  if (!region) return false;
  // An empty region still counts as success: GetRgnBox returns NULLREGION, which is not zero. Zero
  // means failure.
  return GetRgnBox(region, box) != 0;
}

// True says that the message was delivered, not that the window erased anything; its answer is
// ignored. The DC is valid for the handler until the send returns.
bool gdi_erase_now(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  if (!dc) return false;
  SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ReleaseDC(hwnd, dc);
  return true;
}

// Gives null until a loader has been installed, so callers can ask at any time.
HCURSOR load_module_cursor(HINSTANCE instance, LPCSTR name) {
  if (!resources().load_module_cursor || !instance) return nullptr;
  return resources().load_module_cursor(instance, name);
}

// Edit and list boxes get the window colour, other controls the button face. The text background
// matches the returned brush, or the letters would stand in boxes of another colour. A null dc
// still yields the brush, which is a system one and not the caller's to delete.
LRESULT gdi_default_control_color(HDC dc, UINT msg) {
  bool window_like = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  int back = window_like ? COLOR_WINDOW : COLOR_BTNFACE;
  if (dc) SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (dc) SetBkColor(dc, GetSysColor(back));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

void install_resource_services(const resource_services& services) { resources() = services; }

}  // namespace hb::win

namespace hb {

// Fills the whole table first and installs it in one call, so drawing receives a complete set of
// window functions.
void window_attach() {
  gdi::window_services s;
  s.GetClientRect = GetClientRect;
  s.GetWindowRect = GetWindowRect;
  s.ClientToScreen = ClientToScreen;
  s.MapWindowPoints = MapWindowPoints;
  s.GetWindow = GetWindow;
  s.GetAncestor = GetAncestor;
  s.GetUpdateRect = GetUpdateRect;
  s.ValidateRect = ValidateRect;
  s.InvalidateRect = InvalidateRect;
  s.SendMessageA = SendMessageA;
  s.GetWindowLongPtrA = GetWindowLongPtrA;
  s.EnumWindows = EnumWindows;
  s.GetClassNameA = GetClassNameA;
  s.GetWindowTextA = GetWindowTextA;
  s.GetSystemMetrics = GetSystemMetrics;
  s.GetWindowThreadProcessId = GetWindowThreadProcessId;
  s.SetWindowPos = SetWindowPos;
  s.GetScrollInfo = GetScrollInfo;
  s.add_window_destroy_listener = win::listen_for_destroy;
  s.window_needs_erase = win::window_needs_erase;
  s.window_erased = win::window_erased;
  s.caption_icon = win::caption_icon;
  gdi::install_window_services(s);
}

}  // namespace hb
