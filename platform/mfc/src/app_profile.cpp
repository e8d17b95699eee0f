// The application's profile functions: over the private-profile functions
// and the settings file m_pszProfileName names, or, once SetRegistryKey has
// named a key, over the registry.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mfc_internal.h"

namespace {

// Stores an application's settings by section and entry, in a private-profile file or under
// HKEY_CURRENT_USER. m_pszRegistryKey picks the store on each call: while it is null,
// m_pszProfileName is the file's name, afterwards it is one level of the registry path. Registry
// calls open the section's key for just that call and close it again. Reads fall back to the
// caller's default, while writes report failure as FALSE.
enum class key_use { read, change, create };

// HKEY_CURRENT_USER "Software\<key>\<profile>\<section>", opened for the
// use or created; null when it cannot be.
HKEY section_key(LPCTSTR registry_key, LPCTSTR profile, LPCTSTR section, key_use use) {
  // Key "Tools", profile "Editor" and section "Window" give "Software\Tools\Editor\Window".
  const std::string path =
      std::string("Software\\") + registry_key + "\\" + profile + "\\" + section;
  HKEY key = nullptr;
  // Only create makes missing levels of the path; read and change fail on a missing section, so
  // looking up or deleting a value never leaves an empty key behind.
  const LSTATUS status =
      use == key_use::create
          ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr)
          : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0,
                          use == key_use::read ? KEY_READ : KEY_ALL_ACCESS, &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

// The application key's parent path, for removing a whole section.
std::string profile_path(LPCTSTR registry_key, LPCTSTR profile) {
  return std::string("Software\\") + registry_key + "\\" + profile;
}

}  // namespace

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  // A null or empty name changes nothing, so the store in use stays as it was.
  if (!lpszRegistryKey || !*lpszRegistryKey) return;
  std::free(const_cast<char*>(m_pszRegistryKey));
  m_pszRegistryKey = strdup(lpszRegistryKey);
  std::free(const_cast<char*>(m_pszProfileName));
  // From here on the profile name is a copy of the application's name, no longer a file. Without
  // an application name it is empty rather than null, because null makes the profile functions
  // give up at once.
  m_pszProfileName = strdup(m_pszAppName ? m_pszAppName : "");
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return CString(lpszDefault);
  if (m_pszRegistryKey) {
    HKEY key = section_key(m_pszRegistryKey, m_pszProfileName, lpszSection, key_use::read);
    if (!key) return CString(lpszDefault);
    DWORD type = 0, size = 0;
    std::string value;
    // The call without a buffer only asks for type and size, so the string can be sized before the
    // data is fetched.
    LSTATUS status = RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
      value.assign(size, '\0');
      status = RegQueryValueExA(key, lpszEntry, nullptr, &type,
                                reinterpret_cast<BYTE*>(value.data()), &size);
    }
    RegCloseKey(key);
    // Checked again after the second query, since the value may have been changed or removed
    // between the two calls.
    if (status != ERROR_SUCCESS || type != REG_SZ) return CString(lpszDefault);
    // The size normally counts the terminator: "abc" is stored as 4 bytes. Building the result
    // from c_str() ends it at the first null, giving 3 characters.
    value.resize(std::min<size_t>(size, value.size()));
    return CString(value.c_str());
  }
  // Grows the buffer until the value fits with room to spare.
  std::string buffer(256, '\0');
  for (;;) {
    DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "",
                                         buffer.data(), static_cast<DWORD>(buffer.size()),
                                         m_pszProfileName);
    // A truncated value comes back as size - 1 characters. With 256 bytes, n = 254 is accepted,
    // but n = 255 could be a cut, so the buffer doubles to 512 and the value is read again. At
    // 1,048,576 bytes the growth stops and what was read is returned, even if cut.
    if (n + 1 < buffer.size() || buffer.size() >= (1u << 20))
      return CString(buffer.data(), static_cast<int>(n));
    buffer.assign(buffer.size() * 2, '\0');
  }
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return static_cast<UINT>(nDefault);
  if (m_pszRegistryKey) {
    HKEY key = section_key(m_pszRegistryKey, m_pszProfileName, lpszSection, key_use::read);
    if (!key) return static_cast<UINT>(nDefault);
    DWORD type = 0, value = 0, size = sizeof value;
    // The buffer holds exactly one DWORD, so a longer value fails the query, and a value of
    // another type is refused below; both give the default.
    const LSTATUS status =
        RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
  }
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  // A null entry is let through here, unlike in the other profile functions, because it asks for
  // the whole section to be removed.
  if (!m_pszProfileName || !lpszSection) return FALSE;
  if (m_pszRegistryKey) {
    // No entry removes the section, no value the entry.
    if (!lpszEntry) {
      HKEY parent = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, profile_path(m_pszRegistryKey, m_pszProfileName).c_str(),
                        0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS)
        return FALSE;
      // RegDeleteKey does not remove a key that has subkeys, so a section with nested keys stays
      // and the result is FALSE.
      const LSTATUS status = RegDeleteKeyA(parent, lpszSection);
      RegCloseKey(parent);
      return status == ERROR_SUCCESS;
    }
    // Deleting an entry opens the section without creating it; if the section does not exist the
    // result is FALSE.
    HKEY key = section_key(m_pszRegistryKey, m_pszProfileName, lpszSection,
                           lpszValue ? key_use::create : key_use::change);
    if (!key) return FALSE;
    // The stored length includes the terminator, as REG_SZ expects: "abc" is written as 4 bytes.
    const LSTATUS status =
        lpszValue
            ? RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                             static_cast<DWORD>(std::strlen(lpszValue) + 1))
            : RegDeleteValueA(key, lpszEntry);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  // The file function gives null the same meaning: no entry removes the section, no value the
  // entry.
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return FALSE;
  if (m_pszRegistryKey) {
    HKEY key = section_key(m_pszRegistryKey, m_pszProfileName, lpszSection, key_use::create);
    if (!key) return FALSE;
    // The bits are kept: -1 is stored as 0xFFFFFFFF, and GetProfileInt's result cast back to int
    // is -1 again.
    const DWORD value = static_cast<DWORD>(nValue);
    const LSTATUS status = RegSetValueExA(key, lpszEntry, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  // The longest int, "-2147483648", needs 11 characters and a terminator, so 16 bytes suffice.
  char text[16];
  std::snprintf(text, sizeof text, "%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
}
