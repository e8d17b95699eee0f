// Stands for the desktop's opener in the uninstaller's tests: appends its
// arguments, one line, to "started.log" in the machine root, then releases
// the semaphore "remover_test_started" when the test made it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
  const char* root = std::getenv("HARBELT_ROOT");
  if (!root) return 2;
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  if (FILE* f = std::fopen((std::string(root) + "/started.log").c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
  if (HANDLE started = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, "remover_test_started")) {
    ReleaseSemaphore(started, 1, nullptr);
    CloseHandle(started);
  }
  return 0;
}
