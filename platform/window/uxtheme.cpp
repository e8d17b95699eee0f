// The visual-style functions: the classic look, or the test visual style
// that HbSetTestTheme selects, told to every window of the process.
#include <uxtheme.h>

#include <mutex>
#include <string>
#include <vector>

#include <hb_testing.h>

namespace {

struct test_theme {
  std::mutex lock;
  bool on = false;
  std::u16string file, scheme;
};

test_theme& theme() {
  static auto* t = new test_theme;  // outlives every module's destructor
  return *t;
}

bool theme_on() {
  std::lock_guard g(theme().lock);
  return theme().on;
}

// Copies a name cut to the buffer, always ended by a NUL.
void copy_name(const std::u16string& from, LPWSTR to, int size) {
  if (!to || size <= 0) return;
  size_t n = std::min(from.size(), static_cast<size_t>(size - 1));
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
  to[n] = 0;
}

BOOL CALLBACK collect_child(HWND hwnd, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK collect_own(HWND hwnd, LPARAM out) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  auto* windows = reinterpret_cast<std::vector<HWND>*>(out);
  windows->push_back(hwnd);
  EnumChildWindows(hwnd, collect_child, out);
  return TRUE;
}

void tell_every_window() {
  std::vector<HWND> windows;
  EnumWindows(collect_own, reinterpret_cast<LPARAM>(&windows));
  for (HWND w : windows)
    if (IsWindow(w)) SendMessageA(w, WM_THEMECHANGED, 0, 0);
}

}  // namespace

void HbSetTestTheme(LPCWSTR theme_file, LPCWSTR color_scheme) {
  {
    std::lock_guard g(theme().lock);
    theme().on = theme_file != nullptr;
    theme().file = theme_file ? std::u16string(theme_file) : std::u16string();
    theme().scheme = color_scheme ? std::u16string(color_scheme) : std::u16string();
  }
  tell_every_window();
}

BOOL WINAPI IsThemeActive(void) { return theme_on(); }
BOOL WINAPI IsAppThemed(void) { return theme_on(); }
DWORD WINAPI GetThemeAppProperties(void) {
  return theme_on() ? STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS : 0;
}
void WINAPI SetThemeAppProperties(DWORD) {}

HRESULT WINAPI GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                                   int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars) {
  std::lock_guard g(theme().lock);
  if (!theme().on) return E_FAIL;
  copy_name(theme().file, pszThemeFileName, cchMaxNameChars);
  copy_name(theme().scheme, pszColorBuff, cchMaxColorChars);
  copy_name(u"NormalSize", pszSizeBuff, cchMaxSizeChars);
  return S_OK;
}

// No theme data is ever opened: callers draw the classic look.
HTHEME WINAPI OpenThemeData(HWND, LPCWSTR) { return nullptr; }
HTHEME WINAPI GetWindowTheme(HWND) { return nullptr; }
HRESULT WINAPI CloseThemeData(HTHEME) { return S_OK; }

HRESULT WINAPI DrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) { return E_NOTIMPL; }
HRESULT WINAPI DrawThemeText(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) {
  return E_NOTIMPL;
}
HRESULT WINAPI GetThemeBackgroundExtent(HTHEME, HDC, int, int, const RECT*, RECT*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemePartSize(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeTextExtent(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) {
  return E_NOTIMPL;
}
HRESULT WINAPI GetThemeTextMetrics(HTHEME, HDC, int, int, struct tagTEXTMETRICW*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeBackgroundRegion(HTHEME, HDC, int, int, const RECT*, HRGN*) { return E_NOTIMPL; }
HRESULT WINAPI HitTestThemeBackground(HTHEME, HDC, int, int, DWORD, const RECT*, HRGN, POINT, WORD*) {
  return E_NOTIMPL;
}
HRESULT WINAPI DrawThemeEdge(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) { return E_NOTIMPL; }
HRESULT WINAPI DrawThemeIcon(HTHEME, HDC, int, int, const RECT*, HANDLE, int) { return E_NOTIMPL; }
BOOL WINAPI IsThemePartDefined(HTHEME, int, int) { return FALSE; }
BOOL WINAPI IsThemeBackgroundPartiallyTransparent(HTHEME, int, int) { return FALSE; }
HRESULT WINAPI GetThemeColor(HTHEME, int, int, int, COLORREF*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeMetric(HTHEME, HDC, int, int, int, int*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeString(HTHEME, int, int, int, LPWSTR, int) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeBool(HTHEME, int, int, int, BOOL*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeInt(HTHEME, int, int, int, int*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeEnumValue(HTHEME, int, int, int, int*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemePosition(HTHEME, int, int, int, POINT*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeFont(HTHEME, HDC, int, int, int, LOGFONTW*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeRect(HTHEME, int, int, int, RECT*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeMargins(HTHEME, HDC, int, int, int, RECT*, MARGINS*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeIntList(HTHEME, int, int, int, INTLIST*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemePropertyOrigin(HTHEME, int, int, int, PROPERTYORIGIN*) { return E_NOTIMPL; }
HRESULT WINAPI SetWindowTheme(HWND, LPCWSTR, LPCWSTR) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeFilename(HTHEME, int, int, int, LPWSTR, int) { return E_NOTIMPL; }
COLORREF WINAPI GetThemeSysColor(HTHEME, int iColorId) { return GetSysColor(iColorId); }
HBRUSH WINAPI GetThemeSysColorBrush(HTHEME, int iColorId) { return GetSysColorBrush(iColorId); }
BOOL WINAPI GetThemeSysBool(HTHEME, int) { return FALSE; }
int WINAPI GetThemeSysSize(HTHEME, int iSizeId) { return GetSystemMetrics(iSizeId); }
HRESULT WINAPI GetThemeSysFont(HTHEME, int, LOGFONTW*) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeSysString(HTHEME, int, LPWSTR, int) { return E_NOTIMPL; }
HRESULT WINAPI GetThemeSysInt(HTHEME, int, int*) { return E_NOTIMPL; }
HRESULT WINAPI EnableThemeDialogTexture(HWND, DWORD) { return E_NOTIMPL; }
BOOL WINAPI IsThemeDialogTextureEnabled(HWND) { return FALSE; }
HRESULT WINAPI GetThemeDocumentationProperty(LPCWSTR, LPCWSTR, LPWSTR, int) { return E_NOTIMPL; }
HRESULT WINAPI DrawThemeParentBackground(HWND, HDC, const RECT*) { return E_NOTIMPL; }
HRESULT WINAPI EnableTheming(BOOL) { return E_NOTIMPL; }
