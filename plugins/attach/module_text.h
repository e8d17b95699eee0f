// Texts of the module's string table, whole however long, and formatted
// with one text argument. Used by the plug-in's report and its rule page.
#pragma once

#include <string>

#include <windows.h>

// Empty when the table has no such string.
std::string module_text(UINT id);
// The string as a format with its one "%s" argument.
std::string module_text(UINT id, const std::string& argument);
