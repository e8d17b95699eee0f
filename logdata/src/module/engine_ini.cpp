// Reading and writing "hb_data.ini", every setting written back as read.
#include "module/engine_ini.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "base/ini.h"
#include "module/engine_files.h"

_string ini_peek_string(const char* section, const char* key, const char* def, int size) {
  _string path = get_log_ini_path();
  if (path.empty()) return _string("");
  std::vector<char> buf(static_cast<size_t>(size), '\0');
  GetPrivateProfileStringA(section, key, def ? def : "", buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
  return _string(buf.data());
}

bool ini_write_string(const char* section, const char* key, const char* value) {
  _string path = get_log_ini_path();
  if (path.empty()) return false;
  // The settings file is the user's own: never readable by others.
  create_private_file(path.c_str());
  return WritePrivateProfileStringA(section, key, value, path.c_str()) == 1;
}

bool ini_delete_key(const char* section, const char* key) { return ini_write_string(section, key, nullptr); }

_string ini_read_string(const char* section, const char* key, const char* def) {
  if (get_log_ini_path().empty()) return _string("");
  // One byte more than a value may have tells a longer one.
  _string value = ini_peek_string(section, key, def, 513);
  if (value.length() > 511) return _string(std::string(value.c_str(), 511).c_str());
  ini_write_string(section, key, value.c_str());
  return value;
}

bool ini_read_flag(const char* section, const char* key, bool def) {
  _string text = ini_peek_string(section, key, "", 512);
  int parsed = ini_text::parse_bool(text.c_str());
  bool value = parsed < 0 ? def : parsed == 1;
  ini_write_string(section, key, ini_text::spell_bool(ini_text::family_of(text.c_str()), value));
  return value;
}

bool ini_write_flag(const char* section, const char* key, bool value) {
  _string text = ini_peek_string(section, key, "", 512);
  return ini_write_string(section, key, ini_text::spell_bool(ini_text::family_of(text.c_str()), value));
}

int ini_read_int(const char* section, const char* key, int def) {
  _string path = get_log_ini_path();
  if (path.empty()) return def;
  int value = static_cast<int>(GetPrivateProfileIntA(section, key, def, path.c_str()));
  char text[16];
  snprintf_z(text, sizeof text, "%d", value);
  ini_write_string(section, key, text);
  return value;
}

bool get_show_error() {
  _string text = ini_peek_string("Connection", "ShowError", "", 512);
  // Anything but a "no" spelling (an empty value included) shows errors.
  bool show = ini_text::parse_bool(text.c_str()) != 0;
  ini_write_string("Connection", "ShowError", ini_text::spell_bool(ini_text::family_of(text.c_str()), show));
  return show;
}

void set_show_error(bool show) { ini_write_flag("Connection", "ShowError", show); }
