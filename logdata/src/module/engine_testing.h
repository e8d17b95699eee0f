// The one door through which the engine's own tests and benchmarks reach
// its process-wide state: where its files lie, what it hands them while it
// works, and a reset to the state of a fresh load. Nothing in the engine
// calls these.
#pragma once

// Returns the process-wide state to that of a fresh load: the host side
// that the notify-window command started, the dialogs' thread, the numbers
// of the host messages, the host the engine holds, the statement observer,
// the link opener and its file, the files' folder and the log names.
void engine_test_reset();

// The folder of the settings file and the database, with or without its
// trailing separator; null returns to the engine module's own folder.
void set_engine_module_folder(const char* folder);
// Full paths for the two log files; null returns to "hb_data.log" and
// "cleaner.log" beside the executable.
void set_engine_log_names(const char* data_log, const char* cleaner_log);

// Sees every schema statement before the engine runs it; null stops.
using statement_observer = void (*)(const char* statement, void* context);
void set_statement_observer(statement_observer observer, void* context);

// Takes the help addresses the engine would open without a host; null
// returns to the desktop's opener.
using link_opener = bool (*)(const char* address);
void set_link_opener(link_opener opener);
// Where the help addresses are read and written back; null returns to
// "hb_links.ini" beside the executable.
void set_links_file(const char* path);
