/*
 * Cleans up and splits path strings as plain text, without asking the file system. posix_path
 * checks the input and sets the last error on failure, then has backslashes_to_slashes convert it.
 * The splitting helpers accept either separator, so they also work on unconverted paths.
 */
#include "core/path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <hb_platform_ext.h>

namespace hb {

std::string backslashes_to_slashes(const char* path) {
  std::string s(path ? path : "");
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool posix_path(const char* path, std::string& out) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The scan stops at MAX_PATH bytes, so the longest path accepted has MAX_PATH - 1.
  size_t n = ::strnlen(path, MAX_PATH);
  if (n == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (n >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  out = backslashes_to_slashes(path);
  return true;
}

DWORD copy_out(const std::string& s, char* buf, DWORD size) {
  // The NUL needs room too: for "abc", size 3 returns 4 and copies nothing, while size 4 returns
  // 3.
  if (!buf || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

size_t last_separator(const std::string& s) { return s.find_last_of("/\\"); }

std::string base_name(const std::string& path) {
  size_t i = last_separator(path);
  return i == std::string::npos ? path : path.substr(i + 1);
}

std::string dir_name(const std::string& path) {
  size_t i = last_separator(path);
  if (i == std::string::npos) return {};
  // For "/a" the folder is the root, which substr(0, 0) would turn into an empty string.
  if (i == 0) return "/";
  return path.substr(0, i);
}

bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace hb

LPSTR HbPathLastSeparator(LPCSTR path) {
  if (!path) return nullptr;
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') last = p;
  // Points into the caller's string, so it lasts only as long as that does.
  return const_cast<LPSTR>(last);
}

LPWSTR HbPathLastSeparatorW(LPCWSTR path) {
  if (!path) return nullptr;
  const WCHAR* last = nullptr;
  for (const WCHAR* p = path; *p; ++p)
    if (*p == u'/' || *p == u'\\') last = p;
  return const_cast<LPWSTR>(last);
}
