// Path and error helpers shared by the file, module and process parts.
#pragma once

#include <string>

#include "core/last_error.h"
#include "win/kernel.h"

namespace hb {

// A path as a POSIX path: `\` counts as `/`. False (error set) for NULL,
// an empty path or one of MAX_PATH characters or more.
bool posix_path(const char* path, std::string& out);
std::string backslashes_to_slashes(const char* path);

// The platform's rule for "string out" functions: copies s with its NUL and
// returns its length when it fits in size chars, else returns the size
// needed (with the NUL) and leaves buf alone.
DWORD copy_out(const std::string& s, char* buf, DWORD size);

// Index of the last `/` or `\`, or npos.
size_t last_separator(const std::string& s);
std::string base_name(const std::string& path);
std::string dir_name(const std::string& path);

// Case-insensitive (ASCII) comparison, for names the platform compares
// without case.
bool iequals(const std::string& a, const std::string& b);
std::string ascii_lower(std::string s);

}  // namespace hb
