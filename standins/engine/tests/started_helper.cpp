// A program that RunProcess starts in the tests: it sets the event its first
// argument names, then writes its arguments, the program's own first, into
// the file the second names.
#include <cstdio>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string line;
  for (int i = 0; i < argc; ++i) line += std::string(i > 0 ? " " : "") + argv[i];
  if (FILE* f = std::fopen(argv[2], "wb")) {
    std::fputs(line.c_str(), f);
    std::fclose(f);
  }
  HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (!started) return 1;
  SetEvent(started);
  CloseHandle(started);
  return 0;
}
