// Command lines by the platform's quoting rules (the C run-time's argv
// rules): the process part splits them, and the shell quotes the arguments
// it hands on so that each arrives as one.
#pragma once

#include <string>
#include <vector>

namespace hb {

std::vector<std::string> split_command_line(const std::string& line);
// An argument quoted so that split_command_line gives it back whole.
std::string quote_argument(const std::string& argument);

}  // namespace hb
