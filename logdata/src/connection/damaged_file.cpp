// Keeping a damaged database file beside the new one instead of deleting it.
#include "connection/damaged_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The journal's side files travel with the database: a write-ahead log left
// behind would lose its records, or be read into the new file.
constexpr const char* side_suffixes[] = {"-wal", "-shm", "-journal"};

// Enough for every day's kept files; a name found taken moves to the next.
constexpr int max_kept_per_day = 1000;

std::string kept_name(const std::string& path, const SYSTEMTIME& day, int number) {
  char suffix[64];
  if (number == 1)
    std::snprintf(suffix, sizeof suffix, ".damaged-%04u-%02u-%02u", day.wYear, day.wMonth, day.wDay);
  else
    std::snprintf(suffix, sizeof suffix, ".damaged-%04u-%02u-%02u-%d", day.wYear, day.wMonth, day.wDay, number);
  return path + suffix;
}

bool name_taken(const std::string& name) {
  if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  for (const char* suffix : side_suffixes)
    if (GetFileAttributesA((name + suffix).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return false;
}

}  // namespace

_string keep_damaged_file(const char* path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return _string();
  }
  const std::string from = path;
  SYSTEMTIME today{};
  GetLocalTime(&today);
  for (int number = 1; number <= max_kept_per_day; ++number) {
    const std::string to = kept_name(from, today, number);
    if (name_taken(to)) continue;
    // The move itself never replaces a file: one made meanwhile is skipped.
    if (!MoveFileA(from.c_str(), to.c_str())) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return _string();
    }
    for (const char* suffix : side_suffixes) MoveFileA((from + suffix).c_str(), (to + suffix).c_str());
    return _string(to.c_str());
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return _string();
}
