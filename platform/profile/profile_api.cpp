// The private-profile functions over the shared .ini store.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "profile/ini_changes.h"
#include "profile/ini_store.h"
#include "core/last_error.h"
#include "win/profile.h"
#include <hb_platform_ext.h>

using namespace hb::ini;

namespace {

// A value cut to the buffer counts size - 1.
DWORD copy_text(const std::string& s, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  DWORD n = DWORD(std::min<size_t>(s.size(), size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  if (n < s.size()) hb::set_last_error(ERROR_MORE_DATA);
  return n;
}

// NUL-separated items ended by a second NUL; the count leaves out the last
// NUL, and a list cut to the buffer counts size - 2.
DWORD copy_list(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  std::string joined;
  for (const std::string& item : items) {
    joined += item;
    joined.push_back('\0');
  }
  if (joined.empty()) {
    buffer[0] = 0;
    if (size > 1) buffer[1] = 0;
    return 0;
  }
  if (joined.size() + 1 <= size) {
    std::memcpy(buffer, joined.data(), joined.size());
    buffer[joined.size()] = 0;
    return DWORD(joined.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, joined.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  hb::set_last_error(ERROR_MORE_DATA);
  return size - 2;
}

// CR or LF would split the text into lines of their own: other keys or sections.
bool breaks_lines(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

BOOL apply(const char* file_name, const std::function<bool(document&)>& fn) {
  std::string path = resolve_path(file_name);
  int e = change(path, fn);
  if (e != 0) {
    hb::set_last_error(hb::win_error_from_errno(e, path, ERROR_WRITE_FAULT));
    return FALSE;
  }
  return TRUE;
}

// Decimal or 0x-hexadecimal after optional blanks and sign, up to the first
// character that does not belong; no digits at all gives 0.
INT parse_int(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t v = 0;
  for (; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned digit;
    if (std::isdigit(c))
      digit = c - '0';
    else if (base == 16 && std::isxdigit(c))
      digit = unsigned(std::tolower(c) - 'a' + 10);
    else
      break;
    v = v * base + digit;
  }
  return negative ? INT(0u - v) : INT(v);
}

// A value, a section's keys or the section names, as GetPrivateProfileStringA answers.
DWORD read_string(const document& doc, bool exists, LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                  LPSTR lpReturnedString, DWORD nSize) {
  if (!lpAppName) return copy_list(doc.section_names(), lpReturnedString, nSize);
  if (!lpKeyName) return copy_list(doc.keys(lpAppName), lpReturnedString, nSize);
  if (auto v = doc.value(lpAppName, lpKeyName)) return copy_text(*v, lpReturnedString, nSize);
  if (!exists) hb::set_last_error(ERROR_FILE_NOT_FOUND);
  // The default loses trailing blanks.
  std::string def = lpDefault ? lpDefault : "";
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.pop_back();
  return copy_text(def, lpReturnedString, nSize);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString) return 0;
  bool exists = false;
  auto doc = load(resolve_path(lpFileName), &exists);
  return read_string(*doc, exists, lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

DWORD HbGetCachedProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString) return 0;
  bool exists = false;
  auto doc = load_unless_written(lpFileName, &exists);
  return read_string(*doc, exists, lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

DWORD64 HbProfileWriteCount(void) { return write_count(); }

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return UINT(nDefault);
  auto doc = load(resolve_path(lpFileName));
  auto v = doc->value(lpAppName, lpKeyName);
  if (!v || v->empty()) return UINT(nDefault);
  return UINT(parse_int(*v));
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString) return 0;
  if (!lpAppName) return copy_list({}, lpReturnedString, nSize);
  auto doc = load(resolve_path(lpFileName));
  return copy_list(doc->section_lines(lpAppName), lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  if (!lpszReturnBuffer) return 0;
  auto doc = load(resolve_path(lpFileName));
  return copy_list(doc->section_names(), lpszReturnBuffer, nSize);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  // All three null asks to flush a cache; writes are already in the file,
  // and the call answers FALSE as the platform's does.
  if (!lpAppName || breaks_lines(lpAppName) || breaks_lines(lpKeyName) || breaks_lines(lpString)) {
    hb::set_last_error(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string section = lpAppName;
  if (!lpKeyName) return apply(lpFileName, [&](document& d) { return d.erase_section(section); });
  std::string key = lpKeyName;
  if (!lpString) return apply(lpFileName, [&](document& d) { return d.erase_key(section, key); });
  std::string text = lpString;
  return apply(lpFileName, [&](document& d) { return d.set(section, key, text); });
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName || breaks_lines(lpAppName)) {
    hb::set_last_error(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string section = lpAppName;
  if (!lpString) return apply(lpFileName, [&](document& d) { return d.erase_section(section); });
  std::vector<std::string> lines;
  for (const char* p = lpString; *p; p += std::strlen(p) + 1) {
    if (breaks_lines(p)) {
      hb::set_last_error(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    lines.emplace_back(p);
  }
  return apply(lpFileName, [&](document& d) { return d.replace_section(section, lines); });
}
