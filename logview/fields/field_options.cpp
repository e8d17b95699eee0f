// Reading and writing back the typed fields' display options.
#include "fields/field_options.h"

#include <cstring>

#include "base/ini.h"
#include "module/log_module.h"

namespace {
constexpr char settings_section[] = "Settings";
}

bool read_option_flag(const char* key, bool def) {
  const char* ini = get_log_ini_path();
  if (!ini) return def;
  char found[20] = {};
  GetPrivateProfileStringA(settings_section, key, "", found, sizeof found, ini);
  const int parsed = ini_text::parse_bool(found);
  const bool value = parsed < 0 ? def : parsed == 1;
  const char* spelled = ini_text::spell_bool(ini_text::family_of(found), value);
  // Rewriting the same text changes nothing but costs a write per read.
  if (std::strcmp(found, spelled) != 0)
    WritePrivateProfileStringA(settings_section, key, spelled, ini);
  return value;
}

_string read_option_text(const char* key, const char* def) {
  const char* ini = get_log_ini_path();
  if (!ini) return _string(def);
  char value[1024] = {};
  GetPrivateProfileStringA(settings_section, key, def, value, sizeof value, ini);
  WritePrivateProfileStringA(settings_section, key, value, ini);
  return _string(value);
}
