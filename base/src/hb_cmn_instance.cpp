// Finding and loading the host's library hb_cmn.
#include "base/hb_cmn_instance.h"

#include <string>

#include "base/module_path.h"
#include "base/trace_log.h"

namespace {

constexpr char paths_key[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char library_name[] = "hb_cmn.dll";

HMODULE& library_slot() {
  static HMODULE library = nullptr;
  return library;
}

// The folder of the host's engine library as the Paths key records it;
// empty when the value is missing or names no folder.
std::string engine_folder() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, paths_key, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[261] = {};
  DWORD type = 0, size = 260;
  LONG rc =
      RegQueryValueExA(key, "engine.dll", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  return std::string(value, static_cast<size_t>(file_name_of(value) - value));
}

}  // namespace

HMODULE get_hb_cmn_instance() {
  HMODULE& library = library_slot();
  if (library) return library;
  std::string path = module_folder(nullptr) + library_name;
  library = LoadLibraryA(path.c_str());
  if (!library) {
    std::string folder = engine_folder();
    if (!folder.empty()) {
      path = folder + library_name;
      library = LoadLibraryA(path.c_str());
    }
  }
  if (!library)
    trace_log::write(nullptr, "[-] get_hb_cmn_instance: can't load library %s", path.c_str());
  return library;
}

void forget_hb_cmn_instance() {
  library_slot() = nullptr;
}
