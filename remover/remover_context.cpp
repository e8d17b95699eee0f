// The uninstaller's registry values.
#include "remover_context.h"

#include <windows.h>

#include "base/resources/module_resources.h"

namespace {

constexpr char kProductKey[] = "Software\\Quellor\\Harbelt Firewall";

std::string text_value(const char* key_name, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return {};
  char value[MAX_PATH] = {};
  DWORD size = sizeof value - 1, type = 0;
  const bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                   &size) == ERROR_SUCCESS &&
                  (type == REG_SZ || type == REG_EXPAND_SZ);
  RegCloseKey(key);
  if (!ok) return {};
  value[size] = '\0';
  return value;
}

DWORD dword_value(const char* key_name, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return 0;
  DWORD value = 0, size = sizeof value, type = 0;
  const bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                   &size) == ERROR_SUCCESS &&
                  type == REG_DWORD;
  RegCloseKey(key);
  return ok ? value : 0;
}

}  // namespace

remover_context read_remover_context(const std::string& folder) {
  remover_context c;
  c.folder = folder;
  c.language = read_language_code();
  const std::string general = std::string(kProductKey) + "\\General",
                    paths = std::string(kProductKey) + "\\Paths";
  c.feedback_page = dword_value(general.c_str(), "DisableSettingsPageForFeedback") == 0;
  c.hbst_ui_path = text_value(paths.c_str(), "hbst_ui.dll");
  c.qupdate_path = text_value(paths.c_str(), "qupdate.dll");
  return c;
}
