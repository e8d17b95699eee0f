// Texts of the active-content module's string table for its dialogs.
#pragma once

#include <string>

#include <windows.h>

// The module's string, or "" when it has none.
std::string ui_text(UINT id);
// The module's string with one %s filled in.
std::string ui_text(UINT id, const char* argument);
// A message box of the module: its caption is "Active Content".
int ui_message(HWND owner, UINT text_id, UINT type);
