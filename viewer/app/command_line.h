// hb_viewer's command line: the part after the program's name, and the node
// it names. Used by the start-up, the frame and the fuzz target of the
// command line.
#pragma once

#include <string>

// The part of a process command line after the program's name.
const char* skip_program_name(const char* command_line);
// The node key named by "/entry:" (between the first pair of double quotes
// after it); empty when there is none or the quotes are not closed.
std::string parse_entry(const std::string& text);
