// The library's attach: every part's set-up, once, in the order of the
// layers (platform/CMakeLists.txt), and the one test reset of the parts'
// process-wide state.
#include "attach/attach.h"

#include <mutex>

#include <hb_testing.h>

namespace hb {

void platform_attach() {
  static std::once_flag once;
  std::call_once(once, [] {
    // registry, profile, com and gdi need no set-up: their state is made on
    // first use.
    core_attach();       // the command line given by a parent
    odbc_attach();       // the root's ODBC set-up, into core
    window_attach();     // window geometry and the paint cycle, into drawing
    resources_attach();  // a module's cursors, into the window manager
    menu_attach();       // menu loops and the menu bar, into the window manager
    dialog_attach();     // the dialog class
    controls_attach();   // the standard control classes
    commctrl_attach();   // the common control classes
    present_attach();    // a display for the windows, when asked for
    shell_attach();      // the shell's link class, into com
  });
}

}  // namespace hb

// The library's one load-time entry, as the platform's own libraries are
// set up when they are mapped: it runs before any module that links the
// library, and before main.
__attribute__((constructor)) static void hb_platform_attach() { hb::platform_attach(); }

void HbTestReset(DWORD parts) {
  if (parts & HB_RESET_DEBUG_OUTPUT) hb::core_reset_debug_output();
  if (parts & HB_RESET_SYSCOLORS) hb::gdi_reset_system_colors();
  if (parts & HB_RESET_INPUT) hb::window_reset_input();
  if (parts & HB_RESET_MESSAGE_BOXES) hb::dialog_reset_message_boxes();
}
