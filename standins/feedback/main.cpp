// feedback: the crash reporter's stand-in ("feedback.exe"). It records its
// whole command line in "feedback.log" in the machine root and exits with 0.
#include <windows.h>

#include "call_log.h"

int main() {
  hb::host::log_call("feedback.log", GetCommandLineA());
  return 0;
}
