// The machine's count of profile writes: every process of the root that
// changes an .ini file through the profile functions moves it, so a reader
// that noted it can tell without a system call that no such write happened
// since. Used by the .ini store and the profile extensions.
#pragma once

#include <cstdint>

namespace hb::ini {

// The count as it is now (read before the file it stands for).
uint64_t write_count();

// Moves the count after a file was replaced.
void note_write();

}  // namespace hb::ini
