// What the stand-ins of the firewall's programs and libraries were asked:
// each appends one line per call it serves to a file named after it in the
// machine root ("hb_cmn.log", "docopen.log", ...), which tests read.
#pragma once

#include <string>

namespace hb::host {

// Appends line and a line end to <root>/<file_name> in one write, so lines
// of several processes never interleave.
void log_call(const char* file_name, const std::string& line);
// The same with a printf format.
void log_callf(const char* file_name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A text between double quotes, or null.
std::string quoted(const char* text);
// The full path of a file in the machine root.
std::string root_file(const char* file_name);
// Starts a program as the firewall's services do for a caller that names the
// program and gives its arguments alone: the started program's line begins
// with the program's quoted path, as every program's own line does. False
// when it cannot be started.
bool start_program(const char* program, const char* arguments);

}  // namespace hb::host
