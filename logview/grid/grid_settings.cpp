// The grid's access to "hb_log.ini".
#include "grid/grid_settings.h"

#include <windows.h>

#include <vector>

#include "base/ini.h"
#include "module/log_module.h"

namespace grid_ini {

std::string read(const char* section, const char* key, size_t size, bool* cut, const char* def) {
  const char* file = get_log_ini_path();
  if (cut) *cut = false;
  if (!file) return def;
  // One byte more than asked shows whether the stored value was longer.
  std::vector<char> buffer(size + 2, '\0');
  const DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(),
                                           static_cast<DWORD>(buffer.size()), file);
  if (n >= size) {
    if (cut) *cut = true;
    return std::string(buffer.data(), size - 1);
  }
  return std::string(buffer.data(), n);
}

bool write(const char* section, const char* key, const char* value) {
  const char* file = get_log_ini_path();
  return file && WritePrivateProfileStringA(section, key, value, file);
}

bool read_bool(const char* section, const char* key, bool def) {
  const char* file = get_log_ini_path();
  return file ? ini_read_bool(section, key, def, file) : def;
}

bool read_bool_back(const char* section, const char* key, bool def) {
  const char* file = get_log_ini_path();
  if (!file) return def;
  const bool value = ini_read_bool(section, key, def, file);
  ini_write_bool(section, key, value, file);
  return value;
}

std::string subsection(const std::string& section, const char* part) {
  return section + "\\" + part;
}

}  // namespace grid_ini
