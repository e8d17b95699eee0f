// Writes `count` keys "<prefix><n>" into section "Shared" of an .ini file,
// after waiting for the go-ahead byte on stdin, so that two of them write
// at the same time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ini_writer_helper FILE PREFIX COUNT\n");
    return 2;
  }
  char go = 0;
  if (::read(0, &go, 1) != 1) return 3;
  int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    std::string key = std::string(argv[2]) + std::to_string(i);
    if (!WritePrivateProfileStringA("Shared", key.c_str(), std::to_string(i).c_str(), argv[1])) return 1;
  }
  return 0;
}
