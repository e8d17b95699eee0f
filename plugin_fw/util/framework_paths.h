// Paths and small file helpers the framework's parts share: the host
// settings file, records in files, process names as the system shows them.
#pragma once

#include <cstddef>

#include <windows.h>

// name when given; otherwise the hosting executable's path with the
// extension of its file name replaced by ".ini" (".ini" appended when the
// file name has none), computed on first use and kept. Null when that path
// would be longer than MAX_PATH: it is refused, never cut.
const char* get_host_ini_path(const char* name = nullptr);

// The settings-file path for an executable's path into out (size bytes);
// false when it does not fit.
bool make_host_ini_path(const char* executable, char* out, size_t size);

// Writes the text's length as 4 bytes, then its bytes without the zero
// (nothing more for an empty text); answers the byte count of the last
// write.
DWORD write_string_to_file(HANDLE file, const char* text);

// The file name of path as the system names processes into out (at least
// 16 bytes): an ".exe" name that fits the limit (15 with long names, else
// 8) without its extension; else with long names the name and extension
// cut to 15, else the name cut to 8.
void shorten_process_name(char* out, const char* path, bool long_names);
