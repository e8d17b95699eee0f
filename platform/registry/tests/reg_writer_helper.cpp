// Sets `count` DWORD values "<prefix><n>" under HKLM\Software\Shared, after
// waiting for the go-ahead byte on stdin, so that two of them write at the
// same time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reg_writer_helper PREFIX COUNT\n");
    return 2;
  }
  char go = 0;
  if (::read(0, &go, 1) != 1) return 3;
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Shared", &key) != ERROR_SUCCESS) return 1;
  int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(argv[1]) + std::to_string(i);
    DWORD v = DWORD(i);
    if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != ERROR_SUCCESS)
      return 1;
  }
  RegCloseKey(key);
  return 0;
}
