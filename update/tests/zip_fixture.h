// Component archives for the detection and description tests, written with
// minizip, and the versioned files built beside the tests.
#pragma once

#include <string>
#include <vector>

namespace updtest {

struct zip_entry {
  std::string name;
  std::string bytes;
  // The entry's date: year, month (1-12), day, hour, minute.
  int year = 2004, month = 3, day = 5, hour = 17, minute = 45;
  bool stored = false;  // kept as it is rather than deflated
};

// Writes the archive at path (a POSIX path); false on failure.
bool write_zip(const std::string& path, const std::vector<zip_entry>& entries);
// The bytes of a file.
std::string file_bytes(const std::string& path);
// The bytes of an archive of the entries.
std::string zip_bytes(const std::vector<zip_entry>& entries);
// An archive of exactly size bytes (at least 200): one stored entry of
// filler.
std::string sized_zip(size_t size, char filler);
// A module with the version resource of the tag ("612", "700", "old").
std::string versioned_module(const char* tag);

}  // namespace updtest
