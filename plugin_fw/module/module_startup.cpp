// The plug-in modules' shared start-up: runtime, module object, controls, resources, Paths entry.
#include "plugin_fw/module/module_startup.h"

#include <cctype>
#include <cstring>
#include <string>

#include <commctrl.h>

#include "base/module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "interfaces/engine_runtime.h"
#include "plugin_fw/module/module_path.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

constexpr char kMacroFile[] = "rc_macro.lst";
constexpr char kLanguageKey[] = "Software\\Quellor\\Harbelt Firewall\\Language";

// The file name's start: after the last separator of either kind.
const char* after_last_separator(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

// The folder of a loaded module or of the executable (null), with its
// trailing separator; empty when it cannot be named.
std::string folder_of(HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  return std::string(path, static_cast<size_t>(after_last_separator(path) - path));
}

// "rc_macro.lst" beside this module, else beside the hosting executable.
std::string macro_file(HINSTANCE instance) {
  std::string here = folder_of(instance) + kMacroFile;
  if (GetFileAttributesA(here.c_str()) != INVALID_FILE_ATTRIBUTES) return here;
  return folder_of(nullptr) + kMacroFile;
}

// The language value read into 10 bytes and lower-cased; only a code of
// 1-9 characters of a-z, 0-9, '_' and '-' is used (it names a file).
std::string language_code() {
  char value[10] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  DWORD size = sizeof value;
  const LSTATUS read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return {};
  value[sizeof value - 1] = '\0';
  for (char* c = value; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return is_valid_language_code(value) ? std::string(value) : std::string();
}

// The runtime of the host's engine library when the host loaded it.
void bind_engine_runtime() {
  HMODULE engine = GetModuleHandleA(engine_module_name);
  if (!engine) return;
  auto get_runtime = reinterpret_cast<get_runtime_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(engine, engine_get_runtime_export)));
  if (get_runtime) set_host_runtime(get_runtime());
}

void keep_executable_name() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  const char* name = after_last_separator(path);
  std::memcpy(get_module()->executable_name, name, std::strlen(name) + 1);  // shorter than path
}

}  // namespace

void start_plugin_module(HINSTANCE instance, const char* build) {
  trace_log::bind_host(false);
  bind_engine_runtime();
  get_module()->init(instance);
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&controls);
  keep_executable_name();
  _resource_set& resources = module_resource_set();
  const std::string language = language_code();
  resources.set_property("build", build);
  resources.load_macros(macro_file(instance).c_str(), language.c_str());
  resources.load(instance, language.c_str());
  // The texts now live in the module's rebuilt resource directory.
  resources.clear();
  register_module_path(instance);
}
