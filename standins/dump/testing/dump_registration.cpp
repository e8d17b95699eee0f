// Registering the crash-dump module in the machine's registry for tests.
#include "dump_registration.h"

#include <cstring>

#include <windows.h>

namespace hbtest {
namespace {

constexpr char kPluginsKey[] = "Software\\Quellor\\Harbelt Firewall\\Plugins";
constexpr char kDumpModule[] = "dump.dll";

}  // namespace

// Creates the key if it is missing. Registering again overwrites the same value, so there is still
// one entry.
bool register_dump_module() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPluginsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // The size of a REG_SZ value includes its terminating NUL, hence the plus one.
  LONG result =
      RegSetValueExA(key, kDumpModule, 0, REG_SZ, reinterpret_cast<const BYTE*>(kDumpModule),
                     static_cast<DWORD>(std::strlen(kDumpModule) + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool unregister_dump_module() {
  HKEY key = nullptr;
  // A key that does not open is taken as having nothing to remove.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPluginsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return true;
  LONG result = RegDeleteValueA(key, kDumpModule);
  RegCloseKey(key);
  // A value that is already gone counts as success, so the call can be repeated.
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace hbtest
