// What hb_log writes at every load: the defaults of "hb_log.ini", its
// Paths values, the context menus of "menu.ini", and its folder on the
// process's search path; its registration as a console snap-in.
#pragma once

#include <windows.h>

void write_default_settings();
// Appends the module's folder to "PATH" once per process.
void append_module_folder_to_path();

HRESULT register_log_snapin();
HRESULT unregister_log_snapin();
