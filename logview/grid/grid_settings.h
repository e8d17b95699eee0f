// The grid's reads and writes of "hb_log.ini": node keys, booleans that keep
// their spelling, and the sections of a node's saved state.
#pragma once

#include <string>

namespace grid_ini {

// The value of a key (at most size - 1 characters); cut tells whether the
// stored value was longer. def when the file is unknown.
std::string read(const char* section, const char* key, size_t size, bool* cut = nullptr,
                 const char* def = "");
bool write(const char* section, const char* key, const char* value);
// The boolean words; an empty or unknown value gives def.
bool read_bool(const char* section, const char* key, bool def);
// Reads with def and writes the value back in the form found.
bool read_bool_back(const char* section, const char* key, bool def);
// "%s\%s" of the node's section and a part name.
std::string subsection(const std::string& section, const char* part);

}  // namespace grid_ini
