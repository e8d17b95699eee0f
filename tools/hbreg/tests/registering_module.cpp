// A module with the registration exports, as hbreg's tests register it: it
// writes one value under HKLM "Software\HbregTest" and removes it again.
#include <windows.h>

namespace {
constexpr char kKey[] = "Software\\HbregTest";
}

HB_EXPORT HRESULT DllRegisterServer() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return E_FAIL;
  const char value[] = "yes";
  LSTATUS rc = RegSetValueExA(key, "Registered", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HB_EXPORT HRESULT DllUnregisterServer() {
  LSTATUS rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : E_FAIL;
}
