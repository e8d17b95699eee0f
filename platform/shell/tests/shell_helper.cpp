// A program the shell's tests start:
//   exit <code>     ends with that code
//   open <address>  hands the address to ShellExecuteA, waits for the opener
//                   and ends with 0 when it was started
//   anything else   writes how many arguments it got and each of them, one
//                   a line, to "opener.log" in the machine root (it stands
//                   for the desktop's opener), and ends with 0
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "hb_helper_waits.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = argv[2];
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return 4;
    const bool ended = hbtest::signalled_within(info.hProcess);
    CloseHandle(info.hProcess);
    return ended ? 0 : 5;
  }
  const char* root = std::getenv("HARBELT_ROOT");
  if (!root) return 2;
  FILE* f = std::fopen((std::string(root) + "/opener.log").c_str(), "w");
  if (!f) return 3;
  std::fprintf(f, "%d\n", argc - 1);
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  return 0;
}
