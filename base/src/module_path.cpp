// The paths of loaded modules and the parts of a path.
#include "base/module_path.h"

#include <cstring>

bool get_module_path(HMODULE module, char* path, size_t size) {
  if (!path || size == 0) return false;
  const DWORD n = GetModuleFileNameA(module, path, static_cast<DWORD>(size));
  // A return equal to size means the path was cut, so it is refused like a failure and the buffer
  // left empty.
  if (n == 0 || n >= size) {
    path[0] = '\0';
    return false;
  }
  return true;
}

const char* file_name_of(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

const char* extension_of(const char* path) {
  const char* name = file_name_of(path);
  // Searching only the file name keeps a dot in a folder from counting; without one, the result
  // points at the terminating NUL, not null.
  const char* dot = std::strrchr(name, '.');
  return dot ? dot : name + std::strlen(name);
}

std::string module_path(HMODULE module) {
  char path[MAX_PATH];
  return get_module_path(module, path, sizeof path) ? std::string(path) : std::string();
}

std::string module_folder(HMODULE module) {
  char path[MAX_PATH];
  if (!get_module_path(module, path, sizeof path)) return {};
  // The pointer difference counts the last separator, so the folder keeps it.
  return std::string(path, file_name_of(path) - path);
}
