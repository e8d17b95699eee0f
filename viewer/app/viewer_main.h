// The viewer program's body: start-up checks, single instance, the frame
// and the message loop. Called by the program's entry.
#pragma once

#include <windows.h>

#include <string>

#include "app/command_line.h"

int viewer_main(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show);

// True when the user may see the logs (hbst_ui's answer; true without it).
bool check_log_password();
// True when the log database beside the program can be written; the
// warning box tells otherwise.
bool check_database_access();
// The key's default value, at most size - 1 characters, lower-cased; empty
// when missing. Always true.
bool read_key_default_lower(HKEY root, const char* subkey, char* buffer, DWORD size);
// [Options] "SingleInstance", written back at once in the form found.
bool read_single_instance();
// The loop until WM_QUIT; Ctrl+Shift+D goes to the crash-dump module.
void run_message_loop(class main_frame& frame);
