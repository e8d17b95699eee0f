// The engine's own log files "hb_data.log" and "cleaner.log": one line per
// call, "[0x<pid>]  ", the local time, a tab, the text and a line end.
#pragma once

#include <cstddef>

// Longest text of one line; longer texts are cut.
constexpr int max_engine_log_text = 2023;

void write_data_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_cleaner_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text as it is, never as a format.
void write_data_log_text(const char* text);

// A name that holds a separator is used unchanged; a bare name lies in the
// "log" folder beside the executable when it exists, else beside it; null
// stands for the executable's name with the extension "log".
void make_log_file_path(char* path, size_t size, const char* file_name);
// Moves a log larger than 1 MiB to the extension ".0" when trace files are
// on.
void rotate_log_file(const char* file_name);

// The names the two writers use ("hb_data.log", "cleaner.log"); a test
// gives full paths of its own (engine_testing.h).
const char* data_log_name();
const char* cleaner_log_name();
