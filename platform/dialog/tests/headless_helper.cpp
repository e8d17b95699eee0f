// A program as people start it: it shows one message box nobody drives and
// prints the answer, or how a signal ended it.
#include <cstdio>

#include <windows.h>
#include <hb_testing.h>

int main() {
  HbQuitOnSignals();
  const int answer = MessageBoxA(nullptr, "The log database\ncannot be opened.", "Database Error", MB_OKCANCEL);
  if (HbQuitSignal()) {
    std::printf("ended by signal %d\n", HbQuitSignal());
    return 128 + HbQuitSignal();
  }
  std::printf("answer %d\n", answer);
  return 0;
}
