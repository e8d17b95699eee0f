// What the transfer server accepts from the windows that write to it: a
// connect only from a bar's pane dialog, hosts only in the form of a host
// name. Used by transfer_wnd.
#pragma once

#include <windows.h>

// A dialog window (class "#32770") with a side bar control (class
// "quellor_xppane") among its children.
bool is_bar_dialog(HWND window);

// 1 to 259 letters, digits, '-', '.', '_' and ':'.
bool is_valid_host(const char* host);
