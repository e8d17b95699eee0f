#include "core/path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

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

DWORD win_error_from_errno(int err, const std::string& path) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: {
      if (!path.empty()) {
        std::string dir = dir_name(path);
        struct stat st{};
        if (!dir.empty() && ::stat(dir.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
      }
      return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_BUSY;
    case EXDEV: return 17;  // ERROR_NOT_SAME_DEVICE
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD copy_out(const std::string& s, char* buf, DWORD size) {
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
  return const_cast<LPSTR>(last);
}

LPWSTR HbPathLastSeparatorW(LPCWSTR path) {
  if (!path) return nullptr;
  const WCHAR* last = nullptr;
  for (const WCHAR* p = path; *p; ++p)
    if (*p == u'/' || *p == u'\\') last = p;
  return const_cast<LPWSTR>(last);
}
