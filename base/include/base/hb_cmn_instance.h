// The host's library hb_cmn as every module of the system finds it: beside
// the running program, else beside the host's "engine.dll" as the product's
// Paths key records it. Loaded once per module, never freed.
#pragma once

#include <windows.h>

// Null, with a trace line, while it cannot be loaded.
HMODULE get_hb_cmn_instance();
// Forgets the handle (the library stays mapped): a test's fresh start.
void forget_hb_cmn_instance();
