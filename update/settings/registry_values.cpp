// Reading and writing the registry values behind the settings.
#include "update/settings/registry_values.h"

#include <vector>

// Reads and writes single registry values, opening and closing the key within each call, so no
// handle outlives it. The readers touch the caller's output only on success, which lets the loader
// keep its fallback otherwise.
bool registry_text(HKEY root, const char* key, const char* name, size_t max_bytes,
                   std::string* out) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  // The extra zero byte ends the text even when the value was stored without a NUL. The query is
  // told only max_bytes, so a longer value fails instead of being cut.
  std::vector<char> value(max_bytes + 1, '\0');
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(max_bytes);
  LSTATUS status =
      RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  out->assign(value.data());
  return true;
}

bool registry_dword(HKEY root, const char* key, const char* name, DWORD* out) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  LSTATUS status =
      RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return false;
  *out = value;
  return true;
}

void set_registry_text(HKEY root, const char* key, const char* name, const std::string& value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The size of a REG_SZ includes its NUL, hence the added one.
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
}
