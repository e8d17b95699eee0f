// Small icons of files as the shell gives them.
#pragma once

#include <windows.h>

// The small icon at index of a file (an .ico, or a module's icon group);
// null when the file has none. The caller owns it.
HICON extract_small_icon(const char* path, int index);
