// Reading, writing, deleting and enumerating values.
#include <cstring>

#include "registry/registry_state.h"

using namespace hb::reg;

namespace {

// The size protocol: no buffer gives the size, too small a buffer gives
// ERROR_MORE_DATA with the size needed.
LSTATUS copy_data(const value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = v.type;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = DWORD(v.data.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, v.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  LSTATUS rc = resolve_handle(hKey, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const key* k = nullptr;
  rc = find_key(ref, k);
  if (rc != ERROR_SUCCESS) return rc;
  const value* v = k->find_value(lpValueName ? lpValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return copy_data(*v, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  LSTATUS rc = resolve_handle(hKey, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = lpValueName ? lpValueName : "";
  std::string bytes(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
  return hive(ref.hive).change([&](key& root, bool& changed) -> LSTATUS {
    key* k = ref.is_root ? walk_create(root, ref.path, changed) : walk(&root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    value* v = k->find_value(name);
    if (v && v->type == dwType && v->data == bytes) return ERROR_SUCCESS;  // nothing to write
    if (v) {
      v->type = dwType;
      v->data = std::move(bytes);
    } else {
      k->values.push_back(value{name, dwType, std::move(bytes)});
    }
    k->last_write = filetime_now();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  LSTATUS rc = resolve_handle(hKey, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = lpValueName ? lpValueName : "";
  return hive(ref.hive).change([&](key& root, bool& changed) -> LSTATUS {
    key* k = walk(&root, ref.path);
    if (!k) return ref.is_root ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    value* v = k->find_value(name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    k->values.erase(k->values.begin() + (v - k->values.data()));
    k->last_write = filetime_now();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  LSTATUS rc = resolve_handle(hKey, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const key* k = nullptr;
  rc = find_key(ref, k);
  if (rc != ERROR_SUCCESS) return rc;
  if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  const value& v = k->values[dwIndex];
  if (v.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
  *lpcchValueName = DWORD(v.name.size());
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  if (lpType) *lpType = v.type;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD needed = DWORD(v.data.size());
  if (lpData && *lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  if (lpData && needed) std::memcpy(lpData, v.data.data(), needed);
  *lpcbData = needed;
  return ERROR_SUCCESS;
}
