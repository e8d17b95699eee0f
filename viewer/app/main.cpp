// hb_viewer's entry: the body with the process's instance and command line, under the crash guard.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/viewer_main.h"
#include "crash/crash_report.h"

namespace {

const char kUsage[] =
    "usage: hb_viewer [/entry:\"KEY\" [/newfilter]]\n"
    "The log viewer. /entry: opens the log node whose section in hb_log.ini is KEY\n"
    "(\"Firewall Logs\", \"DNS Cache\", ...); /newfilter then asks for a new filter.\n"
    "Without /entry: it opens the node open at its last exit. A second start hands\n"
    "its command line to the viewer already running. Windows show on $DISPLAY with\n"
    "HB_PRESENT=x11; without it the viewer runs headless until it is closed.\n";

// Answers --help and an option of another program's form before the viewer
// starts: -1 to go on, else the exit code.
int answer_wrong_use(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "/?")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "hb_viewer: unknown option '%s' (hb_viewer --help says how to run it)\n", argv[i]);
      return 2;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int answered = answer_wrong_use(argc, argv);
  if (answered >= 0) return answered;
  return viewer_entry(GetModuleHandleA(nullptr), nullptr, skip_program_name(GetCommandLineA()),
                      SW_SHOWDEFAULT);
}
