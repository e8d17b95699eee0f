// Copy temporaries: fresh names, their record in the registry, and the
// removal of what an interrupted copy left.
#include "update/files/copy_temporaries.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "update/core/error_list.h"
#include "update/core/text_helpers.h"

const char* const kCopiesInProgressKey = "Software\\Quellor\\qupdate\\CopiesInProgress";

namespace {

constexpr size_t kSuffixLength = 13;  // "~" 8 hex digits ".tmp"
constexpr unsigned kAttempts = 100;

// Whether the path ends as a temporary's name does.
bool is_copy_temporary(const std::string& path) {
  if (path.size() <= kSuffixLength) return false;
  const std::string suffix = path.substr(path.size() - kSuffixLength);
  if (suffix[0] != '~' || suffix.compare(9, 4, ".tmp") != 0) return false;
  for (size_t i = 1; i < 9; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(suffix[i]))) return false;
  return true;
}

void record(const std::string& path, bool add) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD zero = 0;
  if (add)
    RegSetValueExA(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                   sizeof zero);
  else
    RegDeleteValueA(key, path.c_str());
  RegCloseKey(key);
}

HANDLE create_in(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

HANDLE create_copy_temporary(const std::string& target, std::string& temporary) {
  static unsigned counter = 0;
  const unsigned stamp = GetTickCount() ^ (GetCurrentProcessId() << 12);
  bool folder_made = false;
  for (unsigned i = 0; i < kAttempts; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "~%08x.tmp", stamp + ++counter * 0x9E3779B9u);
    temporary = target + suffix;
    // Recorded first: a kill between the two steps leaves a record of a
    // file that is not there, never a file without its record.
    record(temporary, true);
    HANDLE file = create_in(temporary);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    record(temporary, false);
    if ((error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) && !folder_made) {
      const size_t slash = target.find_last_of("/\\");
      if (slash == std::string::npos || !create_directory(target.substr(0, slash).c_str())) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
      }
      folder_made = true;
      continue;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

void forget_copy_temporary(const std::string& temporary) {
  record(temporary, false);
}

void remove_interrupted_copies() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  std::vector<std::string> paths;
  for (DWORD i = 0;; ++i) {
    char name[1024];
    DWORD length = sizeof name;
    if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    paths.emplace_back(name, length);
  }
  RegCloseKey(key);
  std::vector<std::string> kept;
  for (const std::string& path : paths) {
    if (!is_copy_temporary(path)) continue;
    if (DeleteFileA(path.c_str())) {
      report("Removed %s, left by an interrupted copy", path.c_str());
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
      report("Can't remove %s, left by an interrupted copy", path.c_str());
      kept.push_back(path);
    }
  }
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCopiesInProgressKey);
  // What could not go now is tried again the next time.
  for (const std::string& path : kept) record(path, true);
}
