// Services' configuration in the registry: written at creation, read by the
// queries, the start and the restart.
#include "services/service_config.h"

#include <windows.h>

namespace hb::svc {
namespace {

// Maps a service_config to the values of one registry key per service and back. Key handles are
// opened and closed within each call, so nothing is shared between calls but the registry itself.
// A key counts as a service only when its Type reads as a DWORD, and config_exists, read_config
// and configured_services rest on that one test. The small readers and writers above them settle
// the types, sizes and closing NULs.
constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

// A slash of either kind is refused because it would lead to a key below another service's, and an
// empty name because it would leave the path of the whole list.
HKEY open_service(const std::string& name, REGSAM access) {
  if (name.empty() || name.find('\\') != std::string::npos || name.find('/') != std::string::npos) return nullptr;
  HKEY key = nullptr;
  std::string path = std::string(kServicesKey) + "\\" + name;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

bool read_dword(HKEY key, const char* value, DWORD& out) {
  DWORD type = 0, size = sizeof out;
  return RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&out), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof out;
}

// Asks for the size first, then for the bytes. The closing NULs stay in the result, since
// split_multi needs them; single texts go through until_nul.
std::string read_text(HKEY key, const char* value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::string s(size, '\0');
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(s.data()), &size) != ERROR_SUCCESS)
    return {};
  s.resize(size);
  return s;
}

// The list's texts, each ended by a NUL.
std::vector<std::string> split_multi(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find('\0', at);
    if (end == std::string::npos) end = s.size();
    // An empty text ends the list: "Tcpip\0\0" gives "Tcpip" at 0 to 4, then at = 6 finds a NUL at
    // once and stops.
    if (end == at) break;
    out.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string until_nul(const std::string& s) { return s.substr(0, s.find('\0')); }

LONG set_dword(HKEY key, const char* value, DWORD v) {
  return RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

LONG set_text(HKEY key, const char* value, DWORD type, const std::string& s) {
  return RegSetValueExA(key, value, 0, type, reinterpret_cast<const BYTE*>(s.c_str()),
                        static_cast<DWORD>(s.size() + 1));
}

}  // namespace

bool config_exists(const std::string& name) {
  HKEY key = open_service(name, KEY_READ);
  if (!key) return false;
  DWORD type = 0;
  bool exists = read_dword(key, "Type", type);
  RegCloseKey(key);
  return exists;
}

// The first error skips the writes that follow and is returned after the key is closed. Empty
// optional texts are not written.
LONG write_config(const service_config& c) {
  HKEY key = nullptr;
  std::string path = std::string(kServicesKey) + "\\" + c.name;
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = set_dword(key, "Type", c.type);
  if (!rc) rc = set_dword(key, "Start", c.start);
  if (!rc) rc = set_dword(key, "ErrorControl", c.error_control);
  if (!rc) rc = set_text(key, "ImagePath", REG_EXPAND_SZ, c.image_path);
  if (!rc && !c.display_name.empty()) rc = set_text(key, "DisplayName", REG_SZ, c.display_name);
  if (!rc && !c.group.empty()) rc = set_text(key, "Group", REG_SZ, c.group);
  if (!rc && !c.object_name.empty()) rc = set_text(key, "ObjectName", REG_SZ, c.object_name);
  if (!rc && !c.dependencies.empty()) {
    std::string list;
    // One dependency "Tcpip" makes 6 bytes here; the size + 1 below takes in c_str()'s own NUL,
    // the second one that ends a REG_MULTI_SZ.
    for (auto& d : c.dependencies) list += d + '\0';
    rc = RegSetValueExA(key, "DependOnService", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.c_str()),
                        static_cast<DWORD>(list.size() + 1));
  }
  RegCloseKey(key);
  return rc;
}

bool read_config(const std::string& name, service_config& c) {
  HKEY key = open_service(name, KEY_READ);
  if (!key) return false;
  // Cleared only once the key is open, so a missing service leaves the caller's struct untouched,
  // and absent values read as 0 or empty.
  c = service_config{};
  c.name = name;
  bool ok = read_dword(key, "Type", c.type);
  read_dword(key, "Start", c.start);
  read_dword(key, "ErrorControl", c.error_control);
  c.image_path = until_nul(read_text(key, "ImagePath"));
  c.display_name = until_nul(read_text(key, "DisplayName"));
  c.group = until_nul(read_text(key, "Group"));
  c.object_name = until_nul(read_text(key, "ObjectName"));
  c.dependencies = split_multi(read_text(key, "DependOnService"));
  DWORD launch = 0;
  c.launch = read_dword(key, "HbLaunch", launch) && launch == 1;
  RegCloseKey(key);
  return ok;
}

void delete_config(const std::string& name) {
  // Opened only to put the name through open_service's checks before a path is built from it for
  // deletion.
  HKEY key = open_service(name, KEY_READ);
  if (!key) return;
  RegCloseKey(key);
  std::string path = std::string(kServicesKey) + "\\" + name;
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

std::vector<std::string> configured_services() {
  std::vector<std::string> out;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Set anew each turn, because RegEnumKeyExA replaces it with the length of the name found.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (config_exists(name)) out.emplace_back(name);
  }
  RegCloseKey(key);
  return out;
}

}  // namespace hb::svc
