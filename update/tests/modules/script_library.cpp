// A library that install scripts call: it registers itself by a value in
// the registry, refuses to unregister, and answers one plain export.
#include <windows.h>

namespace {
void mark(const char* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\HbScriptLibrary", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}
}  // namespace

HB_EXPORT HRESULT DllRegisterServer() {
  mark("registered", 1);
  return S_OK;
}

HB_EXPORT HRESULT DllUnregisterServer() {
  mark("unregister_called", 1);
  return S_FALSE;
}

HB_EXPORT int script_answer() {
  return 42;
}
