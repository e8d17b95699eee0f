// Prints what the platform layer stands up on this machine.
#include <cstdio>

#include <windows.h>

int main() {
  std::printf("Harbelt companion modules: platform layer\n");
  std::printf("  machine root:   %s\n", HbRootPath());
  std::printf("  runtime folder: %s\n", HbRuntimePath());
  std::printf("  Windows folder: %s\n", HbWindowsPath());
  return 0;
}
