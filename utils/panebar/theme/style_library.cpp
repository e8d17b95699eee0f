// Locating and loading the visual style's style library, and its style sheet,
// bitmaps and strings.
#include "theme/style_library.h"

#include <algorithm>
#include <climits>

#include "base/trace_log.h"
#include "plugin_fw/util/theme_api.h"

namespace {

HMODULE g_library = nullptr;

using current_theme_name_fn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);

bool fail_step(int step) {
  trace_log::write("panebar.log", "%s:%d error %d/%08x", "util", 142, step,
                   static_cast<unsigned>(GetLastError()));
  return false;
}

// The path of "shellstyle.dll" for the theme file and colour scheme: in the
// scheme's folder under the theme's "Shell" folder when it is there, else
// in the system directory.
std::u16string library_path(const std::u16string& folder) {
  WCHAR found[MAX_PATH];
  if (SearchPathW(folder.c_str(), u"shellstyle.dll", nullptr, MAX_PATH, found, nullptr))
    return folder + u"\\shellstyle.dll";
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  return std::u16string(system) + u"\\shellstyle.dll";
}

}  // namespace

bool load_style_library() {
  const theme_api& themes = theme_api::instance();
  if (!themes.themes_possible) return fail_step(STYLE_STEP_NOT_POSSIBLE);
  WCHAR file[260] = {}, scheme[260] = {};
  auto current_name = reinterpret_cast<current_theme_name_fn>(
      reinterpret_cast<void (*)()>(themes.GetCurrentThemeName));
  if (current_name(file, 260, scheme, 260, nullptr, 0) < 0) return fail_step(STYLE_STEP_NO_THEME);
  std::u16string theme_file(file);
  // Our paths may use either separator.
  const size_t cut = theme_file.find_last_of(u"\\/");
  if (cut == std::u16string::npos) return fail_step(STYLE_STEP_NO_FOLDER);
  const std::u16string folder = theme_file.substr(0, cut) + u"\\Shell\\" + scheme;
  const std::u16string path = library_path(folder);
  const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  g_library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  SetErrorMode(mode);
  return true;
}

void unload_style_library() {
  if (g_library) FreeLibrary(g_library);
  g_library = nullptr;
}

HMODULE style_library() {
  return g_library;
}
void set_style_library(HMODULE library) {
  g_library = library;
}

std::string read_style_sheet() {
  if (!g_library) return {};
  HRSRC found = FindResourceA(g_library, "#1", "UIFILE");
  HGLOBAL loaded = found ? LoadResource(g_library, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes) return {};
  std::string text(bytes, SizeofResource(g_library, found));
  // The sheet is read as a NUL-terminated text.
  return text.substr(0, text.find('\0'));
}

HBITMAP load_style_bitmap(const std::string& number) {
  if (!g_library) return nullptr;
  return LoadBitmapA(g_library, MAKEINTRESOURCEA(static_cast<uint16_t>(style_number(number))));
}

std::string load_style_string(int number) {
  if (!g_library) return {};
  char text[1024] = {};
  const int n = LoadStringA(g_library, static_cast<UINT>(number), text, sizeof text);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

int32_t style_number(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  // Beyond 32 bits the number stays at its limit instead of wrapping.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}
