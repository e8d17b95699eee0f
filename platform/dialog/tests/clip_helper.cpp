// A second process for the clipboard tests: "get" prints the clipboard's
// text, "set <text>" puts text there.
#include <cstdio>
#include <cstring>

#include "windows.h"

int main(int argc, char** argv) {
  if (argc < 2 || !OpenClipboard(nullptr)) return 2;
  int rc = 0;
  if (std::strcmp(argv[1], "get") == 0) {
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h) std::fputs(static_cast<const char*>(GlobalLock(h)), stdout);
    else rc = 1;
  } else if (std::strcmp(argv[1], "set") == 0 && argc > 2) {
    EmptyClipboard();
    size_t n = std::strlen(argv[2]) + 1;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(g), argv[2], n);
    GlobalUnlock(g);
    if (!SetClipboardData(CF_TEXT, g)) rc = 1;
  }
  CloseClipboard();
  return rc;
}
