// iepanel.dll's entry points: module start and end, and the COM exports.
#include <cctype>
#include <cstring>
#include <string>

#include <commctrl.h>
#include <windows.h>

#include "base/module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "bar_selftest.h"
#include "iep_factory.h"
#include "module_state.h"
#include "registration.h"

namespace {

constexpr char kMacroFile[] = "rc_macro.lst";
constexpr char kLanguageKey[] = "Software\\Quellor\\Harbelt Firewall\\Language";

std::string folder_of(HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  std::string folder(path);
  const size_t cut = folder.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

// "rc_macro.lst" beside the module, else beside the running program.
std::string macro_file(HINSTANCE instance) {
  const std::string here = folder_of(instance) + kMacroFile;
  if (GetFileAttributesA(here.c_str()) != INVALID_FILE_ATTRIBUTES) return here;
  return folder_of(nullptr) + kMacroFile;
}

// At most 9 characters, lower-cased; empty when missing. A code that could
// name another file is not taken.
std::string language_code() {
  char value[10] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  DWORD size = sizeof value;
  const LONG read =
      RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return {};
  value[sizeof value - 1] = '\0';
  for (char* c = value; *c; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return is_valid_language_code(value) ? std::string(value) : std::string();
}

void keep_executable_name() {
  const std::string folder = folder_of(nullptr);
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path || folder.size() > length) return;
  std::strcpy(get_module()->executable_name, path + folder.size());
}

void start_module(HINSTANCE instance) {
  set_bar_instance(instance);
  get_module()->init(instance);
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_COOL_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  keep_executable_name();
  // The bar always writes its own files and debugger lines.
  trace_log::set_flags(trace_log::flags() | trace_log::flag_files | trace_log::flag_debugger);
  _resource_set& resources = module_resource_set();
  const std::string language = language_code();
  resources.set_property("build", "492");
  resources.load_macros(macro_file(instance).c_str(), language.c_str());
  const bool localized = resources.load(instance, language.c_str());
  // The texts now live in the module's rebuilt resources.
  resources.clear();
  log_context& trace = module_trace();
  trace.set_module(instance);
  trace.open("iepanel.log", true, true);
  // A browser left open for days must not fill the disk: the log and its
  // ".0" copy stay within twice this.
  trace.bound_size(bar_log_limit);
  trace.set_object("global");
  log_context::operation op(trace, "DllMain");
  trace.trace("Resource localization", nullptr, localized);
  load_band_name();
}

}  // namespace

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    start_module(instance);
  else if (reason == DLL_PROCESS_DETACH)
    get_module()->term();
  return TRUE;
}

HB_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return iep_get_class_object(clsid, iid, out);
}

HB_EXPORT HRESULT DllCanUnloadNow() {
  return iep_can_unload_now();
}

HB_EXPORT HRESULT DllRegisterServer() {
  return register_bar_module();
}

HB_EXPORT HRESULT DllUnregisterServer() {
  return unregister_bar_module();
}

HB_EXPORT unit_test_collection* get_test_collection() {
  return make_bar_test_collection();
}
