// Small icons of files through the shell's icon extraction.
#include "fields/shell_icons.h"

// The shell's functions arrive with the platform's shell part; until then
// files give no icons and callers fall back to their defaults.
#if __has_include(<shellapi.h>)
#include <shellapi.h>

HICON extract_small_icon(const char* path, int index) {
  if (!path || !*path) return nullptr;
  HICON large = nullptr;
  HICON small = nullptr;
  ExtractIconExA(path, index, &large, &small, 1);
  if (large) DestroyIcon(large);
  return small;
}
#else
HICON extract_small_icon(const char*, int) {
  return nullptr;
}
#endif
