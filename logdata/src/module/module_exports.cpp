// The engine module's exports: the ways a client gets the engine, the two
// dialogs other processes open, and the COM server of its two classes.
#include <new>
#include <string>

#include <windows.h>

#include "base/com_module.h"
#include "connection/database.h"
#include "dialogs/engine_dialogs.h"
#include "interfaces/harbelt_ids.h"

namespace {

constexpr const char* paths_key = "Software\\Quellor\\Harbelt Firewall\\Paths";

// Tells the product where the engine and its settings file are.
HRESULT register_module_paths() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, paths_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return S_OK;
  com_module* module = get_com_module();
  const std::string path = module ? module->get_module_path() : "";
  const char* folder = get_module_folder();
  const std::string ini = std::string(folder ? folder : "") + "hb_data.ini";
  RegSetValueExA(key, "hb_data.ini", 0, REG_SZ, reinterpret_cast<const BYTE*>(ini.c_str()),
                 static_cast<DWORD>(ini.size() + 1));
  RegSetValueExA(key, "hb_data.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return S_OK;
}

// The values stay for the product's other modules.
HRESULT unregister_module_paths() { return S_OK; }

}  // namespace

COM_SERVER_EXPORTS(register_module_paths, unregister_module_paths)

HB_EXPORT harbelt_data2* create_harbelt_data() {
  DllRegisterServer();
  auto* object = new (std::nothrow) database;
  if (!object) return nullptr;
  void* face = nullptr;
  object->com_unknown::query_interface(IID_harbelt_data2, &face);
  object->com_unknown::release();
  return static_cast<harbelt_data2*>(static_cast<IUnknown*>(face));
}

HB_EXPORT harbelt_plugin* HarbeltGetPlugin() {
  auto* object = new (std::nothrow) database;
  return object ? static_cast<harbelt_plugin*>(object) : nullptr;
}

HB_EXPORT BOOL remote_repair(HWND parent) { return run_engine_repair_dialog(parent) == IDOK; }

HB_EXPORT BOOL remote_cleaner_options(HWND parent) {
  return run_engine_cleaner_options(parent) == IDOK;
}
