// CRegSettings: integer settings of hb_ctrls under the product's key; every
// call opens the key, works and closes it again.
#include "module/reg_settings.h"

namespace {

// Stores integers in the registry for one shared object, which registers itself here when built.
// SetRoot chooses the root and sub-path, KeyOf joins them with a section, and GetInt and SetInt
// open that key for a single call. Failures are not reported: a read gives its default and a write
// does nothing.
CRegSettings* g_settings = nullptr;

constexpr char kProductKey[] = "Software\\Quellor\\Harbelt Firewall\\";

// The section's key, created when missing; null when it can be neither.
HKEY open_section(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  // Write access is asked for even when reading, because GetInt may store the default. A key that
  // cannot be opened for writing therefore counts as unavailable.
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

CRegSettings* reg_settings() {
  return g_settings;
}

CRegSettings::CRegSettings() {
  g_settings = this;
}

CRegSettings::~CRegSettings() {
  // The check keeps a later object's registration when an earlier one is destroyed.
  if (g_settings == this) g_settings = nullptr;
}

void CRegSettings::SetRoot(HKEY root, const char* sub_path) {
  root_ = root;
  sub_path_ = sub_path ? sub_path : "";
}

std::string CRegSettings::KeyOf(const char* section) const {
  std::string key = kProductKey;
  key += sub_path_;
  if (section && *section) {
    // The product key already ends in a backslash, so one is added only after a sub-path: "A" and
    // "B" give "...Firewall\A\B", an empty sub-path and "B" give "...Firewall\B".
    if (!sub_path_.empty()) key += '\\';
    key += section;
  }
  return key;
}

int CRegSettings::GetInt(const char* section, const char* name, int default_value) {
  HKEY key = open_section(root_, KeyOf(section));
  if (!key) return default_value;
  DWORD value = 0, size = sizeof value, type = 0;
  int result = default_value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
          ERROR_SUCCESS &&
      size == sizeof value) {
    result = static_cast<int>(value);
  } else {
    // A value that is missing or not four bytes long is replaced by the default, so the next read
    // finds it.
    const DWORD written = static_cast<DWORD>(default_value);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written),
                   sizeof written);
  }
  RegCloseKey(key);
  return result;
}

void CRegSettings::SetInt(const char* section, const char* name, int value) {
  HKEY key = open_section(root_, KeyOf(section));
  if (!key) return;
  const DWORD written = static_cast<DWORD>(value);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), sizeof written);
  RegCloseKey(key);
}
