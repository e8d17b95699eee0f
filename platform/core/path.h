// Path and error helpers shared by the file, module and process parts.
#pragma once

#include <string>
#include <string_view>

#include "core/last_error.h"
#include "win/kernel.h"

namespace hb {

// A path as a POSIX path: `\` counts as `/`. False (error set) for NULL,
// an empty path or one of MAX_PATH characters or more.
bool posix_path(const char* path, std::string& out);
std::string backslashes_to_slashes(const char* path);

// File names without regard to case, as the platform finds them: each
// component of a path is taken as spelled when it exists, else the first
// name of its folder, in byte order, that equals it without case. From the
// first component that matches nothing on, the rest stays as given, so a
// name to be created keeps the caller's spelling unless one that differs
// only in case exists.
std::string resolve_case(const std::string& path);
// The same for a path that does not exist as spelled; true when some
// component was found in another spelling (path then changed).
bool resolve_missing_case(std::string& path);
// posix_path, then resolve_case: what every function that takes a file
// name opens.
bool file_path(const char* name, std::string& out);
// Names compared as the file system of the platform compares them: code
// points folded to upper case (bytes that are no character as themselves).
bool same_without_case(std::string_view a, std::string_view b);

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
