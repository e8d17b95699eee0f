// hb_viewer's entry: the body with the process's instance and command line, under the crash guard.
#include <windows.h>

#include "app/viewer_main.h"
#include "crash/crash_report.h"

int main() {
  return viewer_entry(GetModuleHandleA(nullptr), nullptr, skip_program_name(GetCommandLineA()),
                      SW_SHOWDEFAULT);
}
