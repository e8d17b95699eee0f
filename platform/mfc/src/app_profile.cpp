// The application's profile functions over the private-profile functions
// and the settings file m_pszProfileName names.
#include <cstdio>
#include <string>

#include "mfc_internal.h"

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return CString(lpszDefault);
  // Grows the buffer until the value fits with room to spare.
  std::string buffer(256, '\0');
  for (;;) {
    DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "",
                                         buffer.data(), static_cast<DWORD>(buffer.size()),
                                         m_pszProfileName);
    if (n + 1 < buffer.size() || buffer.size() >= (1u << 20))
      return CString(buffer.data(), static_cast<int>(n));
    buffer.assign(buffer.size() * 2, '\0');
  }
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return static_cast<UINT>(nDefault);
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (!m_pszProfileName || !lpszSection) return FALSE;
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return FALSE;
  char text[16];
  std::snprintf(text, sizeof text, "%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
}
