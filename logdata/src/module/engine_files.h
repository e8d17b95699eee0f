// Where the engine keeps its files: the settings file "hb_data.ini" in the
// engine module's folder and the two log files beside the executable that
// loaded the engine.
#pragma once

#include <windows.h>

#include "base/string.h"

// The engine module's instance (set at attach); null inside a program that
// links the engine directly, where the executable's folder stands for it.
void set_engine_instance(HINSTANCE instance);
HINSTANCE get_engine_instance();
// The folder of the engine module with its trailing separator; tests point
// it at a folder of their own (engine_testing.h).
_string engine_module_folder();
// The full path of "hb_data.ini" in the module's folder; empty when the
// module's path cannot be had.
_string get_log_ini_path();
// The executable's file name (after the last separator), kept at attach.
const char* get_executable_name();

// Whether a file, not a folder, is at path.
bool file_present(const char* path);

// Creates path as an empty file readable only by the user when it is
// missing; an existing file is left as it is.
void create_private_file(const char* path);
