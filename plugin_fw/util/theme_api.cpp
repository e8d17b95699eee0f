// The table of visual-style functions and whether themes are possible and
// active.
#include "plugin_fw/util/theme_api.h"

#include <cstddef>

namespace {

// Fills a table of function pointers by name and derives two flags from the result. The default
// constructor passes the system's values to the one that takes a source, which does the work.
// themes_possible is settled first, and themes_active is worked out only if it holds, since that
// calls through pointers just filled. instance and both rebuilds share one static table.
constexpr DWORD STAP_ALLOW_CONTROLS = 2;

// Windows XP and later: the NT family (high bit clear) with 5.1 or above.
bool version_allows_themes(DWORD version) {
  if (version & 0x80000000u) return false;
  // The major version is the lowest byte and the minor the next: 0x0105 is 5.1 and passes, 0x0005
  // is 5.0 and does not.
  DWORD major = version & 0xFF, minor = (version >> 8) & 0xFF;
  return major > 5 || (major == 5 && minor != 0);
}

FARPROC WINAPI find_in_module(HMODULE module, LPCSTR name) {
  return GetProcAddress(module, name);
}

}  // namespace

// Name i fills pointer i, so this order must match the members in theme_api; a swap would compile
// and bind a pointer to the wrong function.
const char* const theme_api::function_names[function_count] = {
    "OpenThemeData",
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeText",
    "GetThemeBackgroundExtent",
    "GetThemePartSize",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetThemeBackgroundRegion",
    "HitTestThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "GetThemeColor",
    "GetThemeMetric",
    "GetThemeString",
    "GetThemeBool",
    "GetThemeInt",
    "GetThemeEnumValue",
    "GetThemePosition",
    "GetThemeFont",
    "GetThemeRect",
    "GetThemeMargins",
    "GetThemeIntList",
    "GetThemePropertyOrigin",
    "SetWindowTheme",
    "GetThemeFilename",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysBool",
    "GetThemeSysSize",
    "GetThemeSysFont",
    "GetThemeSysString",
    "GetThemeSysInt",
    "IsThemeActive",
    "IsAppThemed",
    "GetWindowTheme",
    "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties",
    "SetThemeAppProperties",
    "GetCurrentThemeName",
    "GetThemeDocumentationProperty",
    "DrawThemeParentBackground",
    "EnableTheming",
};

theme_api::theme_api()
    : theme_api(source{GetVersion(), GetModuleHandleA("uxtheme.dll"),
                       [](HMODULE m, LPCSTR name) { return find_in_module(m, name); }}) {}

theme_api::theme_api(const source& from) {
  // 46 pointers put the last 45 pointer sizes after the first; a member added without a name stops
  // the build.
  static_assert(offsetof(theme_api, EnableTheming) - offsetof(theme_api, OpenThemeData) ==
                (function_count - 1) * sizeof(FARPROC));
  themes_possible = version_allows_themes(from.version) ? 1 : 0;
  module = from.module;
  // The pointers lie in the order of the names, one after another.
  auto* slot = reinterpret_cast<FARPROC*>(&OpenThemeData);
  for (int i = 0; i < function_count; ++i) {
    slot[i] = module ? from.find(module, function_names[i]) : nullptr;
    // One null pointer clears the flag, so the calls below need no null tests of their own.
    if (!slot[i]) themes_possible = 0;
  }
  if (themes_possible) {
    themes_active =
        IsThemeActive() && IsAppThemed() && (GetThemeAppProperties() & STAP_ALLOW_CONTROLS) ? 1 : 0;
  }
}

namespace {

theme_api& process_table() {
  static theme_api table;
  return table;
}

}  // namespace

const theme_api& theme_api::instance() {
  return process_table();
}

// Callers keep references to the table: it is rebuilt in place.
void theme_api::rebuild() {
  process_table() = theme_api();
}
void theme_api::rebuild(const source& from) {
  process_table() = theme_api(from);
}
