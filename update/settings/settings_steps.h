// The settings loader's steps, each in a file of its own. Used by
// load_settings only.
#pragma once

#include <string>

class CWinApp;

// The "Corporate" values of the host's configuration file.
void load_corporate_settings();
// "update.ini" beside the library in mode 3, else where the Paths key
// says (stored there when missing).
std::string settings_file_path(CWinApp& application, int mode);
// Makes a missing settings file, private to the user, before the first
// profile write.
void create_private_file(const std::string& path);
// The "Scripts" section: TimeLimit and DelayLimit in seconds, MemoryLimit
// in megabytes; a missing or non-positive value keeps the default.
void load_script_bounds(CWinApp& application);
// "Download" ReceiveTimeout in seconds: how long a transfer waits for an
// answer's head, and the period over which a body must keep above its
// floor rate; a missing or non-positive value keeps the default.
void load_transfer_bounds(CWinApp& application);
