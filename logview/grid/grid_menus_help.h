// The grid's help: HtmlHelpA as the grid takes it, once per process, from
// "hhctrl.ocx". Used by the grid's F1 handling; tests put another function,
// or none, in its place.
#pragma once

#include <windows.h>

using html_help_fn = HWND(WINAPI*)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

// The function F1 calls; null when the library or its export is missing.
html_help_fn& grid_html_help();
