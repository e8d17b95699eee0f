// The host configuration file's path, from the Paths key or the program.
#include "update/cfg/machine_conf_path.h"

#include <windows.h>

namespace {

constexpr const char* kPathsKey = "Software\\Quellor\\Harbelt Firewall\\Paths";

// Returns an empty string when the key or value is missing or the value is not plain REG_SZ; the
// caller then falls back to the program's path.
std::string engine_path() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[MAX_PATH + 1] = {};
  DWORD type = 0;
  // One byte less than the array holds, because a registry string may be stored without its
  // terminating zero.
  DWORD size = MAX_PATH;
  LSTATUS status = RegQueryValueExA(key, "engine.dll", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  value[MAX_PATH] = 0;
  return value;
}

}  // namespace

// "C:\fw\engine.dll" gives "C:\fw\machine.conf"; a path without a separator gives the bare file
// name, relative to the current folder.
std::string machine_conf_beside(const std::string& file_path) {
  size_t slash = file_path.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? std::string() : file_path.substr(0, slash + 1);
  return folder + "machine.conf";
}

const char* machine_conf_path() {
  // The static string keeps the returned pointer valid after the call, and its initialization runs
  // once even when threads race to it.
  static const std::string path = [] {
    std::string engine = engine_path();
    if (engine.empty()) {
      char program[MAX_PATH] = {};
      GetModuleFileNameA(nullptr, program, sizeof program);
      engine = program;
    }
    return machine_conf_beside(engine);
  }();
  return path.c_str();
}
