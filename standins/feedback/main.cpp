// feedback: the crash reporter's stand-in ("feedback.exe"). It records its
// whole command line in "feedback.log" in the machine root and exits with 0.
#include <windows.h>

#include "call_log.h"
#include "usage.h"

namespace {

const char kUsage[] =
    "usage: feedback [ARGUMENTS]\n"
    "The crash reporter as the viewer and the update launcher start it after a\n"
    "crash (\"/pid:N /tid:N /pex:ADDRESS /fb:FILE /dump:NAME\"): it records its whole\n"
    "command line in feedback.log in the machine root and exits with 0.\n";

}  // namespace

int main(int argc, char** argv) {
  const int answered = hb::host::answer_wrong_use("feedback", kUsage, argc, argv);
  if (answered >= 0) return answered;
  hb::host::log_call("feedback.log", GetCommandLineA());
  return 0;
}
