// The visual-style functions of "uxtheme.dll", taken only when that library
// is already loaded: owner-drawn buttons test themes_active before calling
// OpenThemeData, DrawThemeBackground, DrawThemeText and CloseThemeData
// through the table.
#pragma once

#include <cstdint>

#include <windows.h>

using HTHEME = HANDLE;

struct theme_api {
  // Where the table comes from: the system's version as GetVersion gives it,
  // the library's handle (null when it is not loaded) and the lookup of one
  // function.
  struct source {
    DWORD version;
    HMODULE module;
    FARPROC (*find)(HMODULE module, LPCSTR name);
  };

  uint8_t themes_possible = 0;
  uint8_t themes_active = 0;
  HMODULE module = nullptr;
  HTHEME(WINAPI* OpenThemeData)(HWND window, LPCWSTR class_list) = nullptr;
  HRESULT(WINAPI* CloseThemeData)(HTHEME theme) = nullptr;
  HRESULT(WINAPI* DrawThemeBackground)
  (HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) = nullptr;
  HRESULT(WINAPI* DrawThemeText)
  (HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD flags, DWORD flags2,
   const RECT* rect) = nullptr;
  FARPROC GetThemeBackgroundExtent = nullptr, GetThemePartSize = nullptr,
          GetThemeTextExtent = nullptr, GetThemeTextMetrics = nullptr,
          GetThemeBackgroundRegion = nullptr, HitTestThemeBackground = nullptr,
          DrawThemeEdge = nullptr, DrawThemeIcon = nullptr, IsThemePartDefined = nullptr,
          IsThemeBackgroundPartiallyTransparent = nullptr, GetThemeColor = nullptr,
          GetThemeMetric = nullptr, GetThemeString = nullptr, GetThemeBool = nullptr,
          GetThemeInt = nullptr, GetThemeEnumValue = nullptr, GetThemePosition = nullptr,
          GetThemeFont = nullptr, GetThemeRect = nullptr, GetThemeMargins = nullptr,
          GetThemeIntList = nullptr, GetThemePropertyOrigin = nullptr, SetWindowTheme = nullptr,
          GetThemeFilename = nullptr, GetThemeSysColor = nullptr, GetThemeSysColorBrush = nullptr,
          GetThemeSysBool = nullptr, GetThemeSysSize = nullptr, GetThemeSysFont = nullptr,
          GetThemeSysString = nullptr, GetThemeSysInt = nullptr;
  BOOL(WINAPI* IsThemeActive)() = nullptr;
  BOOL(WINAPI* IsAppThemed)() = nullptr;
  FARPROC GetWindowTheme = nullptr, EnableThemeDialogTexture = nullptr,
          IsThemeDialogTextureEnabled = nullptr;
  DWORD(WINAPI* GetThemeAppProperties)() = nullptr;
  FARPROC SetThemeAppProperties = nullptr, GetCurrentThemeName = nullptr,
          GetThemeDocumentationProperty = nullptr, DrawThemeParentBackground = nullptr,
          EnableTheming = nullptr;

  // From the system: GetVersion, GetModuleHandleA("uxtheme.dll") and
  // GetProcAddress.
  theme_api();
  explicit theme_api(const source& from);

  // The process's table, built on first use.
  static const theme_api& instance();
  // The process's table built again, after the visual style or the system
  // colours changed (the side bar), or from a source of a test's choosing.
  static void rebuild();
  static void rebuild(const source& from);

  static constexpr int function_count = 46;
  static const char* const function_names[function_count];
};
