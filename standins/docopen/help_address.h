// The help program's command line and the help file of an address: used by
// the program and the fuzz target of its requests.
#pragma once

#include <optional>
#include <string>

namespace hb::host {

// The address of "<address> /show_help". The launcher's line holds only
// those; a line that begins with this program's own name drops it.
std::optional<std::string> help_address_of(const std::string& command_line);
// Whether the help file, the address up to "::", exists as a file.
bool help_file_found(const std::string& address);

}  // namespace hb::host
