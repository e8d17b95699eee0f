// The set-up of every part of the layer, run once when the library attaches
// (attach.cpp), in the order of the layers: a part may rely on the parts
// below it being set up. A part that a lower part must reach installs its
// table of functions into that part here; nothing else of the layer runs
// at load time.
#pragma once

#include "win/types.h"

namespace hb {

// Runs every part's set-up below, once; the library's constructor calls it.
void platform_attach();

// Takes the command line a parent gave this process (process.cpp).
void core_attach();
// Installs the ODBC set-up of the root into core (root.h).
void odbc_attach();
// Installs the window manager's geometry and paint services into drawing
// (gdi/window_services.h).
void window_attach();
// Installs the loading of a module's cursors into the window manager
// (window/resource_services.h).
void resources_attach();
// Installs the menu loop into the window manager and the menu bar's
// drawing into the paint cycle; registers the pop-up menu class.
void menu_attach();
// Registers the dialog class.
void dialog_attach();
// Registers the standard control classes.
void controls_attach();
// Registers the common control classes.
void commctrl_attach();
// Starts the presenter when HB_PRESENT asks for one (present/).
void present_attach();
// Installs the shell's link class into com (com/layer_classes.h).
void shell_attach();

// The parts' test resets (HbTestReset), each back to its state after the
// attach.
void core_reset_debug_output();
void gdi_reset_system_colors();
void window_reset_input();
void dialog_reset_message_boxes();

}  // namespace hb
