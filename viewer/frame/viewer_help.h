// The viewer's help file and topics: "hb_viewer.chm" in the "help" folder
// beside the program (else beside it), opened through hhctrl.ocx.
#pragma once

#include <windows.h>

#include <string>

// The help file of a module: its file name with ".chm", in "help" beside the
// program when that folder exists, else beside the program.
std::string get_help_file_path(HMODULE module);
// "<file>::/<topic>[.htm]" in lower case.
std::string help_topic_path(HMODULE module, const char* topic);
// Opens a topic of the program's help; message boxes tell of failures.
void show_help_topic(HWND owner, const char* topic);
