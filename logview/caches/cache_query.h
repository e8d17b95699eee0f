// The one way the lookup caches read the log database: a statement opened
// read-only, positioned on its first record, column 0 read into a buffer
// of 4096 bytes.
#pragma once

#include <cstdint>

#include "base/string.h"
#include "interfaces/harbelt_data.h"

constexpr uint32_t cache_read_size = 4096;

// The first record's column 0 as text (up to its first NUL) and the value's
// length in bytes; false when the statement gives no record: a failed open,
// move or read counts as none.
bool read_first_text(harbelt_data2* engine, const char* statement, _string& text, uint32_t* length);
