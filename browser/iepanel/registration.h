// The bar module's self-registration: its COM class filed as a vertical
// Explorer bar, its default width, its toolbar button and its entry in the
// browser's toolbar layout. Used by the module's exports.
#pragma once

#include <windows.h>

// S_OK, or SELFREG_E_CLASS at the first failing step (traced to
// "iepanel_reg.log").
HRESULT register_bar_module();
HRESULT unregister_bar_module();
