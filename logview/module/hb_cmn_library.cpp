// Loading the host's library hb_cmn and opening its tokenizers.
#include "module/hb_cmn_library.h"

#include <string>

#include "base/module_path.h"
#include "base/trace_log.h"
#include "module/hb_cmn_state.h"

namespace {

constexpr char paths_key[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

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

template <class Fn>
Fn export_of(const char* name) {
  HMODULE library = get_hb_cmn_instance();
  return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                 : nullptr;
}

}  // namespace

hb_cmn_state& cmn_state() {
  static hb_cmn_state state;
  return state;
}

HMODULE get_hb_cmn_instance() {
  hb_cmn_state& s = cmn_state();
  if (s.library) return s.library;
  std::string path = module_folder(nullptr) + hb_cmn_module_name;
  s.library = LoadLibraryA(path.c_str());
  if (!s.library) {
    std::string folder = engine_folder();
    if (!folder.empty()) {
      path = folder + hb_cmn_module_name;
      s.library = LoadLibraryA(path.c_str());
    }
  }
  if (!s.library)
    trace_log::write(nullptr, "[-] get_hb_cmn_instance: can't load library %s", path.c_str());
  return s.library;
}

cmn_tokenizer* open_tokenizer(int kind, int flag) {
  auto create = export_of<create_tokenizer_fn>("create_tokenizer");
  if (!create) {
    trace_log::write(nullptr, "[-] open_tokenizer: can't get creation function");
    return nullptr;
  }
  return create(kind, flag);
}

cmn_icmp_tokenizer* open_tokenizer_icmp() {
  auto create = export_of<create_tokenizer_icmp_fn>("create_tokenizer_icmp");
  if (!create) {
    trace_log::write(nullptr, "[-] open_tokenizer_cmp: can't get creation function");
    return nullptr;
  }
  return create();
}
