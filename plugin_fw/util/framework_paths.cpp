// The host settings file, length-prefixed texts in files and short process
// names.
#include "plugin_fw/util/framework_paths.h"

#include <cstring>
#include <mutex>

namespace {

// The result points into the given path, which lets callers measure offsets from it; a path that
// ends in a separator gives an empty name.
const char* file_name_of(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

}  // namespace

bool make_host_ini_path(const char* executable, char* out, size_t size) {
  const char* name = file_name_of(executable);
  // Only a dot in the file name starts an extension; one in a folder does not.
  const char* dot = std::strrchr(name, '.');
  size_t keep = dot ? static_cast<size_t>(dot - executable) : std::strlen(executable);
  // The size of ".ini" includes its zero: for C:\a\host.exe, keep is 9 and the buffer needs 14
  // bytes.
  if (keep + sizeof ".ini" > size) return false;
  std::memcpy(out, executable, keep);
  std::memcpy(out + keep, ".ini", sizeof ".ini");
  return true;
}

const char* get_host_ini_path(const char* name) {
  if (name) return name;
  static char path[MAX_PATH];
  static bool known = false;
  static std::once_flag once;
  // Concurrent first callers wait for one computation. A failure is kept as well, so later calls
  // return null without trying again.
  std::call_once(once, [] {
    char executable[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, executable, sizeof executable);
    // A length of 0 means the call failed.
    known = length > 0 && length < MAX_PATH && make_host_ini_path(executable, path, sizeof path);
  });
  return known ? path : nullptr;
}

// A null text is written like an empty one. "abc" writes the length 3, then 3 bytes, and returns
// 3; an empty text returns 4, the size of the length field.
DWORD write_string_to_file(HANDLE file, const char* text) {
  DWORD length = text ? static_cast<DWORD>(std::strlen(text)) : 0;
  DWORD written = 0;
  WriteFile(file, &length, sizeof length, &written, nullptr);
  if (length) WriteFile(file, text, length, &written, nullptr);
  return written;
}

void shorten_process_name(char* out, const char* path, bool long_names) {
  const size_t limit = long_names ? 15 : 8;
  const char* name = file_name_of(path ? path : "");
  const char* dot = std::strrchr(name, '.');
  size_t whole = std::strlen(name);
  size_t stem = dot ? static_cast<size_t>(dot - name) : whole;
  size_t keep;
  // The whole name, extension included, must fit: calc.exe has 8 characters and becomes calc. With
  // long names, verylongname.exe has 16, one too many, and becomes verylongname.ex; with short
  // ones it becomes verylong.
  if (whole <= limit && dot && _stricmp(dot, ".exe") == 0)
    keep = stem;
  else if (long_names)
    keep = whole < limit ? whole : limit;
  else
    keep = stem < limit ? stem : limit;
  std::memcpy(out, name, keep);
  out[keep] = '\0';
}
