// Small icons of files through the shell's icon extraction.
#include "fields/shell_icons.h"

#include <shellapi.h>

HICON extract_small_icon(const char* path, int index) {
  if (!path || !*path) return nullptr;
  HICON large = nullptr;
  HICON small = nullptr;
  ExtractIconExA(path, index, &large, &small, 1);
  if (large) DestroyIcon(large);
  return small;
}
