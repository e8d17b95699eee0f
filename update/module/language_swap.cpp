// The language's resource script replaced, at the library's load, by the
// pending copy that an earlier update could not put in place.
#include <windows.h>

#include <string>

#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "update/module/qupdate_app.h"

namespace {

constexpr char kLogName[] = "qupdate.log";
constexpr char kLanguageKey[] = "Software\\Quellor\\Harbelt Firewall\\Language";

// The key's default value, at most 10 bytes; empty when there is none.
std::string language_value() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[11] = {};
  DWORD size = 10;
  DWORD type = 0;
  const LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return std::string(value, strnlen(value, size));
}

}  // namespace

void swap_language_script(HINSTANCE instance) {
  const std::string language = language_value();
  if (language.empty()) return;
  trace_log::write(kLogName, "[localize] need to change localize file %s", language.c_str());
  // The code names a file beside the library: only a plain code is taken.
  if (!is_valid_language_code(language)) return;
  const std::string path = module_path(instance);
  if (path.empty()) return;
  const std::string folder = module_folder(instance);
  const char* name = file_name_of(path.c_str());
  const std::string script_name =
      std::string(name, static_cast<size_t>(extension_of(name) - name)) + "." + language;
  const std::string script = folder + script_name;
  const std::string pending = folder + "~" + script_name;
  if (GetFileAttributesA(pending.c_str()) == INVALID_FILE_ATTRIBUTES) {
    trace_log::write(kLogName, "[localize] %s not found", pending.c_str());
    return;
  }
  if (HMODULE loaded = GetModuleHandleA(script.c_str())) {
    trace_log::write(kLogName, "[localize] free old resource library %s", script.c_str());
    FreeLibrary(loaded);
  }
  if (!DeleteFileA(script.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    trace_log::write(kLogName, "[localize] error %d/%08X", 2, static_cast<unsigned>(GetLastError()));
    return;
  }
  trace_log::write(kLogName, "[localize] replace after restart %s->%s", pending.c_str(), script.c_str());
  if (!MoveFileA(pending.c_str(), script.c_str()))
    trace_log::write(kLogName, "[localize] error %d/%08X", 3, static_cast<unsigned>(GetLastError()));
}
