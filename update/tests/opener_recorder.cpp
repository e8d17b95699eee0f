// Stands for the desktop's opener in the pages' tests: appends every
// argument it gets, one a line, to "opener.log" in the machine root, then
// sets the event "opener_recorded" so that the test waits on an event.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
  const char* root = std::getenv("HARBELT_ROOT");
  if (!root) return 2;
  FILE* f = std::fopen((std::string(root) + "/opener.log").c_str(), "a");
  if (!f) return 3;
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  if (HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, "opener_recorded")) {
    SetEvent(done);
    CloseHandle(done);
  }
  return 0;
}
