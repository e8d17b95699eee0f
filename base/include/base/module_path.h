// The paths of loaded modules and the parts of a path: the one place where
// a module's file name, folder and extension are taken apart. Separators
// are '\' and '/'.
#pragma once

#include <cstddef>
#include <string>

#include <windows.h>

// The full file name of module (null: the process's executable) in path;
// false, with path empty, when it cannot be had or does not fit.
bool get_module_path(HMODULE module, char* path, size_t size);
// Where the file name begins: after the last separator, else path itself.
const char* file_name_of(const char* path);
// Where the file name's extension begins (its last '.'), else path's end.
const char* extension_of(const char* path);

// The same as texts: the module's full file name, and its folder with the
// trailing separator; empty when it cannot be had or has no separator.
std::string module_path(HMODULE module);
std::string module_folder(HMODULE module);
