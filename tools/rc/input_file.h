// Reading the files a script names (its includes, icons, bitmaps, raw data)
// and the script itself, used by the preprocessor and the resource loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_error.h"

namespace hb::rc {

// No input file is larger: resource data lives in a 32-bit area, and a
// script names its files freely.
constexpr uint64_t kMaxInputFile = 64ull << 20;

// The bytes of a regular file of at most kMaxInputFile bytes; throws
// compile_error at `where` for anything else (a device, a pipe, a folder)
// or when the file cannot be read. `name` is the file as the script wrote it.
std::vector<uint8_t> read_input_file(const std::string& path, const std::string& name,
                                     const location& where);

}  // namespace hb::rc
