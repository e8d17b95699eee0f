// The module's entry under the product's Paths key.
#include "plugin_fw/module/module_path.h"

#include <cstring>

namespace {

constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

}  // namespace

void register_module_path(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
  // A return equal to the buffer size means the path was truncated.
  if (length == 0 || length >= sizeof path) return;  // a cut path names nothing
  char long_path[MAX_PATH] = {};
  const DWORD long_length = GetLongPathNameA(path, long_path, sizeof long_path);
  // On success the length excludes the terminator, hence the + 1. If the conversion fails or does
  // not fit, the path from the loader is kept.
  if (long_length > 0 && long_length < sizeof long_path) std::memcpy(path, long_path, long_length + 1);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS &&
      RegCreateKeyA(HKEY_LOCAL_MACHINE, kPathsKey, &key) != ERROR_SUCCESS)
    return;
  // Taken after the conversion, so the value is named by the long file name, not an 8.3 alias.
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                 static_cast<DWORD>(std::strlen(path) + 1));
  RegCloseKey(key);
}
