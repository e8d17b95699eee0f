// What the launcher's arguments and the settings file's "Debug" section
// make of one update run: the switches and the six debug flags.
#pragma once

#include <string>

#include "update/settings/run_state.h"

class CWinApp;

// The arguments of a command line: a leading program path (program_path,
// quoted or not) is passed over, so that folder names never count as
// switches. Any other text is taken whole.
std::string run_arguments(const char* command_line, const char* program_path);

// Whether a word of arguments that is no path and no operand of "/update"
// holds the switch name, found as a case-sensitive substring
// (interfaces/update_command_line.h).
bool switch_given(const std::string& arguments, const char* name);
// "/nodial", "/nonetcheck" and "/invisible" found as switch_given finds
// them, and the application to update: the operand of the first "/update"
// ("/update name" or "/update:name"), whatever it holds; none names all
// applications.
void apply_switches(const std::string& arguments, run_state& run);

// A "Debug" flag word: 1 on, 0 off, -1 neither (the default stays).
int flag_word_value(const char* word);
// The word written back for a flag: in the vocabulary of the word read
// ("1"/"0", "true"/"false", "y"/"n"), else "yes"/"no".
const char* flag_word_for(const char* word_read, bool on);

// Reads the six flags from "Debug" through the application's profile
// functions and writes each back in its vocabulary; ForceResume makes the
// mode 8 and DisableFileDownload sets no dial and no net check.
void load_debug_flags(CWinApp& application, run_state& run);
