// The window manager's few calls into the drawing and resource parts. They
// are weak references so this part builds and runs whether or not those are
// linked in; without drawing nothing is drawn and a paint only validates.
#include "window/internal.h"
#include "win/gdi.h"

extern "C" {
int FillRect(HDC, const RECT*, HBRUSH) __attribute__((weak));
HBRUSH GetSysColorBrush(int) __attribute__((weak));
DWORD GetSysColor(int) __attribute__((weak));
COLORREF SetTextColor(HDC, COLORREF) __attribute__((weak));
COLORREF SetBkColor(HDC, COLORREF) __attribute__((weak));
int GetRgnBox(HRGN, LPRECT) __attribute__((weak));
HDC BeginPaint(HWND, LPPAINTSTRUCT) __attribute__((weak));
BOOL EndPaint(HWND, const PAINTSTRUCT*) __attribute__((weak));
HDC GetDC(HWND) __attribute__((weak));
int ReleaseDC(HWND, HDC) __attribute__((weak));
// A module's own cursors come from its resources.
HANDLE LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) __attribute__((weak));
}

namespace hb {

bool gdi_fill_background(HWND hwnd, HDC dc, HBRUSH brush) {
  if (!FillRect || !dc) return false;
  // A class background may name a system colour as index + 1.
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  if (v > 0 && v <= COLOR_MENUBAR + 1) {
    if (!GetSysColorBrush) return false;
    brush = GetSysColorBrush(static_cast<int>(v - 1));
  }
  RECT r;
  GetClientRect(hwnd, &r);
  return FillRect(dc, &r, brush) != 0;
}

bool gdi_paint_validate(HWND hwnd) {
  if (!BeginPaint || !EndPaint) return false;
  PAINTSTRUCT ps;
  if (!BeginPaint(hwnd, &ps)) return false;
  EndPaint(hwnd, &ps);
  return true;
}

bool gdi_region_box(HRGN region, RECT* box) {
  if (!GetRgnBox || !region) return false;
  return GetRgnBox(region, box) != 0;
}

bool gdi_erase_now(HWND hwnd) {
  if (!GetDC || !ReleaseDC) return false;
  HDC dc = GetDC(hwnd);
  if (!dc) return false;
  SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ReleaseDC(hwnd, dc);
  return true;
}

HCURSOR load_module_cursor(HINSTANCE instance, LPCSTR name) {
  if (!LoadImageA || !instance) return nullptr;
  return static_cast<HCURSOR>(LoadImageA(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

LRESULT gdi_default_control_color(HDC dc, UINT msg) {
  bool window_like = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  int back = window_like ? COLOR_WINDOW : COLOR_BTNFACE;
  if (dc && SetTextColor && GetSysColor) SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (dc && SetBkColor && GetSysColor) SetBkColor(dc, GetSysColor(back));
  return GetSysColorBrush ? reinterpret_cast<LRESULT>(GetSysColorBrush(back)) : 0;
}

}  // namespace hb
