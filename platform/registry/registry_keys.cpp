// Opening, creating, deleting and enumerating keys.
#include <cstring>

#include "registry/registry_state.h"

using namespace hb::reg;

namespace {

LSTATUS open_key(HKEY base_handle, LPCSTR sub_key, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref base;
  LSTATUS rc = resolve_handle(base_handle, base);
  if (rc != ERROR_SUCCESS) return rc;
  const key* k = nullptr;
  rc = find_key(base, k);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> rest = split_path(sub_key);
  if (!walk(k, rest)) return ERROR_FILE_NOT_FOUND;
  key_ref ref{base.hive, joined(base.path, rest), key_rights(sam), base.is_root && rest.empty()};
  *result = add_handle(std::move(ref));
  return ERROR_SUCCESS;
}

LSTATUS create_key(HKEY base_handle, LPCSTR sub_key, REGSAM sam, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (sub_key && sub_key[0] == '\\') return ERROR_BAD_PATHNAME;
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref base;
  LSTATUS rc = resolve_handle(base_handle, base);
  if (rc != ERROR_SUCCESS) return rc;
  const key* k = nullptr;
  rc = find_key(base, k);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> rest = split_path(sub_key);
  bool created = false;
  if (!walk(k, rest)) {
    if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    rc = hive(base.hive).change([&](key& root, bool& changed) -> LSTATUS {
      key* from = base.is_root ? walk_create(root, base.path, changed) : walk(&root, base.path);
      if (!from) return ERROR_KEY_DELETED;
      bool made_base = changed;
      walk_create(*from, rest, created);
      changed = made_base || created;
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  key_ref ref{base.hive, joined(base.path, rest), key_rights(sam), base.is_root && rest.empty()};
  *result = add_handle(std::move(ref));
  return ERROR_SUCCESS;
}

LSTATUS copy_name(const std::string& name, LPSTR buffer, LPDWORD chars) {
  if (!buffer || !chars) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *chars) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *chars = DWORD(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  return open_key(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  // The old call hands back the same handle for an empty sub key.
  if (phkResult && (!lpSubKey || !*lpSubKey)) {
    key_ref ref;
    std::lock_guard<std::mutex> guard(registry_lock());
    LSTATUS rc = resolve_handle(hKey, ref);
    *phkResult = rc == ERROR_SUCCESS ? hKey : nullptr;
    return rc;
  }
  return open_key(hKey, lpSubKey, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  return create_key(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}

LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (phkResult && (!lpSubKey || !*lpSubKey)) return RegOpenKeyA(hKey, lpSubKey, phkResult);
  return create_key(hKey, lpSubKey, MAXIMUM_ALLOWED, phkResult, nullptr);
}

LSTATUS RegCloseKey(HKEY hKey) {
  std::lock_guard<std::mutex> guard(registry_lock());
  return close_handle(hKey);
}

LSTATUS RegFlushKey(HKEY hKey) {
  // Every change is already in its hive file when the call that made it returns.
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  return resolve_handle(hKey, ref);
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  std::vector<std::string> rest = split_path(lpSubKey);
  if (rest.empty()) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref base;
  LSTATUS rc = resolve_handle(hKey, base);
  if (rc != ERROR_SUCCESS) return rc;
  return hive(base.hive).change([&](key& root, bool& changed) -> LSTATUS {
    key* from = walk(&root, base.path);
    if (!from) return base.is_root ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    std::vector<std::string> parent_path(rest.begin(), rest.end() - 1);
    key* parent = walk(from, parent_path);
    key* victim = parent ? parent->find_subkey(rest.back()) : nullptr;
    if (!victim) return ERROR_FILE_NOT_FOUND;
    if (!victim->subkeys.empty()) return ERROR_ACCESS_DENIED;  // only a leaf may go
    parent->subkeys.erase(fold(rest.back()));
    parent->last_write = filetime_now();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  LSTATUS rc = resolve_handle(hKey, ref);
  if (rc != ERROR_SUCCESS) return rc;
  if (!(ref.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  const key* k = nullptr;
  rc = find_key(ref, k);
  if (rc != ERROR_SUCCESS) return rc;
  if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = k->subkeys.begin();
  std::advance(it, dwIndex);
  const key& sub = *it->second;
  rc = copy_name(sub.name, lpName, lpcchName);
  if (rc != ERROR_SUCCESS) return rc;
  if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) {
    lpftLastWriteTime->dwLowDateTime = DWORD(sub.last_write);
    lpftLastWriteTime->dwHighDateTime = DWORD(sub.last_write >> 32);
  }
  return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  std::lock_guard<std::mutex> guard(registry_lock());
  key_ref ref;
  LSTATUS rc = resolve_handle(hKey, ref);
  if (rc != ERROR_SUCCESS) return rc;
  const key* k = nullptr;
  rc = find_key(ref, k);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD max_sub = 0, max_name = 0, max_data = 0;
  for (const auto& [folded, sub] : k->subkeys) max_sub = std::max(max_sub, DWORD(sub->name.size()));
  for (const value& v : k->values) {
    max_name = std::max(max_name, DWORD(v.name.size()));
    max_data = std::max(max_data, DWORD(v.data.size()));
  }
  if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = DWORD(k->subkeys.size());
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = max_sub;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = DWORD(k->values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = max_name;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = max_data;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) {
    lpftLastWriteTime->dwLowDateTime = DWORD(k->last_write);
    lpftLastWriteTime->dwHighDateTime = DWORD(k->last_write >> 32);
  }
  return ERROR_SUCCESS;
}
