// Texts of the engine's string table (resource_ids.h): the one loader that
// the engine's boxes, dialogs and alerts use.
#pragma once

#include <windows.h>

#include "base/string.h"

// The text from the engine module, else from the module whose resources the
// dialogs use; else, for a program that links the engine without its
// string table, the English text of the boxes and diagnostics, or "".
_string engine_text(UINT id);
