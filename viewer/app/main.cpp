// hb_viewer's entry: the body with the process's instance and command line.
#include <windows.h>

#include "app/viewer_main.h"

int main() {
  return viewer_main(GetModuleHandleA(nullptr), nullptr, skip_program_name(GetCommandLineA()),
                     SW_SHOWDEFAULT);
}
