// The engine module's own resources (dialog templates, strings, check
// boxes) for tests that show its windows inside the test program.
#pragma once

#include <string>

#include <windows.h>

namespace enginetest {

// Loads a copy of hb_data.dll once per process and makes it the resource
// instance of the test program's module; the copy's handle.
HMODULE use_engine_resources();

// Repaints a window with its children and keeps its picture beside the test
// programs under name.
bool save_picture(HWND window, const std::string& name);

}  // namespace enginetest
