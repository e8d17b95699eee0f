// hb_log's defaults written at load: "hb_log.ini", the Paths key, "menu.ini", PATH; its snap-in keys.
#include "plugin/default_settings.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/com_module.h"
#include "base/ini.h"
#include "interfaces/harbelt_ids.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Puts the module's defaults in place and handles its snap-in registration. write_default_settings
// runs the sequence: display names and icons into the ini file, the two file paths into the
// registry, then the context menus, guarded by a user setting in the same ini file. The PATH and
// registration functions stand apart from that sequence, but all of them rely on the module
// instance or folder being set beforehand. Failed ini, registry and environment writes are not
// reported to the caller.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kMenuFile[] = "menu.ini";
constexpr DWORD kPathBuffer = 32767;

// One ini section whose entries are bare command names, without "key=value"; a row of dashes
// stands between groups.
struct menu_section {
  const char* name;
  std::vector<const char*> lines;
};

const std::vector<menu_section>& default_menus() {
  static const std::vector<menu_section> menus = {
      {"MenuFolder", {"viewer_expand_all", "viewer_collapse_all", "----------", "viewer_favorites_add_to"}},
      {"MenuPlugin",
       {"viewer_expand_all", "viewer_collapse_all", "----------", "log_filter_add", "----------",
        "viewer_favorites_add_to", "log_export", "----------", "log_clear"}},
      {"MenuPreset", {"log_requery", "----------", "viewer_favorites_add_to", "log_export"}},
      {"MenuUserFilter",
       {"log_requery", "----------", "log_filter_edit", "log_filter_delete", "----------", "viewer_favorites_add_to",
        "log_export"}},
      {"MenuTxtLog", {"log_requery", "----------", "viewer_favorites_add_to", "log_export"}},
      {"MenuFavoriteFolder",
       {"viewer_collapse_all", "viewer_expand_all", "----------", "viewer_favorites_rename",
        "viewer_favorites_delete"}},
      {"MenuFavoriteItem",
       {"log_requery", "----------", "log_filter_add", "log_filter_edit", "viewer_favorites_delete", "----------",
        "log_export"}},
  };
  return menus;
}

// Creates the key when it is absent. If it can't be opened for writing, both values are skipped
// and the rest of the start-up goes on.
void write_paths_values(const char* folder, const char* module_path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  std::string ini = std::string(folder) + "hb_log.ini";
  // The size of a REG_SZ value counts the terminator, hence the + 1 here and below.
  RegSetValueExA(key, "hb_log.ini", 0, REG_SZ, reinterpret_cast<const BYTE*>(ini.c_str()),
                 static_cast<DWORD>(ini.size() + 1));
  RegSetValueExA(key, "hb_log.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(module_path),
                 static_cast<DWORD>(std::strlen(module_path) + 1));
  RegCloseKey(key);
}

// Empty and unknown values overwrite, like "yes"; the value is written back in its own spelling,
// an unknown one as it stands.
bool overwrite_user_menus(const char* ini) {
  char value[20] = {};
  GetPrivateProfileStringA("Settings", "OvewriteUserMenus", "", value, sizeof value, ini);
  // Only these four spellings protect the user's menus; the words match in any case. "No" gives
  // keep = true, so false is written back and returned, while "maybe" is written back as it stands
  // and returns true.
  bool keep = _stricmp(value, "no") == 0 || std::strcmp(value, "0") == 0 || _stricmp(value, "false") == 0 ||
              _stricmp(value, "n") == 0;
  bool known = !value[0] || keep || _stricmp(value, "yes") == 0 || std::strcmp(value, "1") == 0 ||
               _stricmp(value, "true") == 0 || _stricmp(value, "y") == 0;
  if (known) ini_write_bool("Settings", "OvewriteUserMenus", !keep, ini);
  else WritePrivateProfileStringA("Settings", "OvewriteUserMenus", value, ini);
  return !keep;
}

// Builds each section as strings ended by a NUL, with one more NUL to close the list: entries "a"
// and "b" become "a\0b\0\0". The data has to go through c_str() whole, as its length is marked
// only by that double NUL.
void write_menus(const char* menu_file, bool overwrite) {
  for (const menu_section& section : default_menus()) {
    std::string data;
    for (const char* line : section.lines) data.append(line).push_back('\0');
    data.push_back('\0');
    ini_write_section(section.name, data.c_str(), menu_file, overwrite);
  }
}

}  // namespace

void write_default_settings() {
  const char* ini = get_log_ini_path();
  if (!ini) return;
  // Unlike the menus, these entries are replaced on each call, so a user's edit to them does not
  // last.
  WritePrivateProfileStringA("Main", "DisplayName", load_string_resource(IDS_ROOT_NAME, 256).c_str(), ini);
  WritePrivateProfileStringA("Plugins", "DisplayName", load_string_resource(IDS_PLUGINS_NAME, 256).c_str(), ini);
  char icon[MAX_PATH + 16];
  // Gives "hb_log.dll, 1", used for both the closed and the open icon.
  snprintf_z(icon, sizeof icon, "%s, %d", "hb_log.dll", 1);
  WritePrivateProfileStringA("Main", "Icon", icon, ini);
  WritePrivateProfileStringA("Main", "OpenIcon", icon, ini);
  WritePrivateProfileStringA("Main", "DataTable", "", ini);
  const char* folder = get_log_module_folder();
  char module_path[MAX_PATH] = {};
  GetModuleFileNameA(get_module_instance(), module_path, sizeof module_path);
  write_paths_values(folder, module_path);
  // Settled before the check below, so the setting is written back even when no menu file can be.
  bool overwrite = overwrite_user_menus(ini);
  if (!get_module_instance() || !*folder) return;
  // Built on the first call that gets this far; later calls reuse the same path.
  static const std::string menu_file = std::string(folder) + kMenuFile;
  write_menus(menu_file.c_str(), overwrite);
}

void append_module_folder_to_path() {
  const char* folder = get_log_module_folder();
  if (!*folder) return;
  std::vector<char> path(kPathBuffer, '\0');
  DWORD n = GetEnvironmentVariableA("PATH", path.data(), kPathBuffer);
  // When the buffer is too small, the call returns the size it needs instead of a length, and the
  // buffer can't be used. PATH is then left alone. A missing PATH gives 0 and an empty value.
  if (n >= kPathBuffer) return;
  std::string value(path.data(), n);
  // Once per process: a later load of the module finds its folder there already.
  for (size_t start = 0; start <= value.size();) {
    size_t end = value.find(':', start);
    if (end == std::string::npos) end = value.size();
    if (value.compare(start, end - start, folder) == 0) return;
    start = end + 1;
  }
  // The platform's list separator; ";" would join the folder to the last entry.
  if (!value.empty()) value.push_back(':');
  value += folder;
  // size() leaves out the terminator, so 32766 characters still pass and 32767 do not; PATH then
  // stays as it was.
  if (value.size() >= kPathBuffer) return;
  SetEnvironmentVariableA("PATH", value.c_str());
}

// Turns the helper's yes or no into the HRESULT that self-registration reports.
HRESULT register_log_snapin() {
  _string name = load_string_resource(IDS_SNAPIN_NAME, 256);
  return register_snapin(CLSID_log_snapin, name.c_str(), CLSID_log_snapin_about, 0) ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregister_log_snapin() {
  return unregister_snapin(CLSID_log_snapin) ? S_OK : SELFREG_E_CLASS;
}
