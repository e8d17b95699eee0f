// hb_log's module services: instance, folder, settings file, strings, Paths key, display names,
// hb_ctrls.
#include "module/log_module.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "base/module_path.h"
#include "module/log_state.h"
#include "module/resource_ids.h"

namespace {

// Answers questions about the module's surroundings: its place on disk, its ini file, strings,
// registry paths and a sibling library. The folder is derived from the instance in log_state(),
// and the ini and hb_ctrls paths from the folder. Each is made on first request and then kept,
// even when it came out empty, so set_module_instance has to run before them.
constexpr char paths_key[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char hb_ctrls_name[] = "hb_ctrls.dll";
constexpr char log_ini_name[] = "hb_log.ini";

bool ends_with_separator(const char* text) {
  size_t n = std::strlen(text);
  return n > 0 && (text[n - 1] == '\\' || text[n - 1] == '/');
}

}  // namespace

HINSTANCE get_module_instance() {
  return log_state().instance;
}

// Leaves an already made folder or ini path as it is; only later first requests see the new
// instance.
void set_module_instance(HINSTANCE instance) {
  log_state().instance = instance;
  if (module* m = get_module()) {
    m->init(instance);
  }
}

const char* get_log_module_folder() {
  log_module_state& s = log_state();
  if (!s.folder_made) {
    s.folder = s.instance ? module_folder(s.instance) : std::string();
    s.folder_made = true;
  }
  // Points into the shared state, so the pointer holds only until the folder string is assigned
  // again.
  return s.folder.c_str();
}

const char* get_log_ini_path() {
  log_module_state& s = log_state();
  if (!s.ini_path_made) {
    const char* folder = get_log_module_folder();
    s.ini_path = *folder ? std::string(folder) + log_ini_name : std::string();
    s.ini_path_made = true;
    ++s.ini_path_serial;
  }
  return s.ini_path.empty() ? nullptr : s.ini_path.c_str();
}

_string load_string_resource(UINT id, int size) {
  _string text("");
  HINSTANCE instance = get_module_instance();
  // The size check also keeps a negative size from becoming a huge buffer length.
  if (!instance || size <= 0) return text;
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  int n = LoadStringA(instance, id, buffer.data(), size);
  if (n > 0) text.assign(buffer.data());
  return text;
}

_string read_paths_value(const char* name) {
  _string result(name ? name : "");
  if (!name) return result;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, paths_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return result;
  char value[261] = {};
  // The query gets 260 of the 261 zeroed bytes, so value stays terminated even if the stored
  // string has no terminator. A longer value fails the query and name is returned.
  DWORD type = 0, size = 260;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !value[0]) return result;
  result.assign(value);
  // For name "hb_log.ini", a value "C:\fw\" gives "C:\fw\hb_log.ini", while "C:\fw\my.ini" is
  // returned unchanged.
  if (ends_with_separator(value)) result.append(name);
  return result;
}

// Its own inverse: 0x0100007F becomes 0x7F000001 and back.
uint32_t reverse_ip_bytes(uint32_t address) {
  return __builtin_bswap32(address);
}

void guid_to_pattern(const GUID& id, char* out) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // Writes exactly the given number of digits, highest first: put(0x1A, 4) shifts by 12, 8, 4 and
  // 0 and gives "001A".
  auto put = [&out](uint64_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out++ = hex[(value >> shift) & 0xF];
  };
  *out++ = '?';
  put(id.Data1, 8);
  *out++ = '-';
  put(id.Data2, 4);
  *out++ = '-';
  put(id.Data3, 4);
  *out++ = '-';
  put(id.Data4[0], 2);
  put(id.Data4[1], 2);
  *out++ = '-';
  for (int i = 2; i < 8; ++i) put(id.Data4[i], 2);
  *out++ = '?';
  *out = '\0';
}

_string guid_to_string(const GUID& id) {
  char text[40];
  guid_to_pattern(id, text);
  return _string(text);
}

bool check_display_name_unique(const char* name, const char* own_section, HWND parent,
                               bool show_messages) {
  if (!name || !own_section) return false;
  const char* ini = get_log_ini_path();
  if (!ini) return true;
  std::vector<char> sections(32000, '\0');
  GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()), ini);
  // The names lie end to end, each with its terminator, and an empty name ends the list.
  for (const char* section = sections.data(); *section; section += std::strlen(section) + 1) {
    if (_stricmp(section, own_section) == 0) continue;
    char display[1024] = {};
    GetPrivateProfileStringA(section, "DisplayName", "", display, sizeof display, ini);
    if (std::strcmp(display, name) != 0) continue;
    if (show_messages) {
      _string format = load_string_resource(IDS_CANNOT_RENAME);
      _string title = load_string_resource(IDS_CANNOT_RENAME_TITLE);
      std::vector<char> text(format.length() + std::strlen(name) + 1, '\0');
      snprintf_z(text.data(), text.size(), format.c_str(), name);
      MessageBoxA(parent, text.data(), title.c_str(), MB_OK | MB_ICONERROR);
    }
    return false;
  }
  return true;
}

HMODULE load_hb_ctrls() {
  log_module_state& s = log_state();
  if (!s.hb_ctrls_tried) {
    // Set before the load, so that a failure is remembered too.
    s.hb_ctrls_tried = true;
    const char* folder = get_log_module_folder();
    if (*folder) s.hb_ctrls = LoadLibraryA((std::string(folder) + hb_ctrls_name).c_str());
  }
  return s.hb_ctrls;
}

// The tried flag stays set, so load_hb_ctrls gives null afterwards until that flag is cleared.
void free_hb_ctrls() {
  log_module_state& s = log_state();
  if (s.hb_ctrls) FreeLibrary(s.hb_ctrls);
  s.hb_ctrls = nullptr;
}
