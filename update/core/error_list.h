// The update engine's process-wide error list: every step of an update
// reports through it; the wizard's error page shows it and a critical entry
// (its text begins with "!") sends the wizard there.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

struct error_entry {
  std::string text;
  bool critical = false;
};

// Appends a copy of text; traces it into "qupdate.log" when the WriteLog
// setting is on ("!!! " before a critical one) and always sends it with a
// line end to the debugger. Returns 0.
int add_error(const char* text, bool critical);
void clear_errors();
// The entries in the order added, and whether one of them is critical.
std::vector<error_entry> error_entries();
bool has_critical_error();

// Formats into 512 bytes and adds a plain entry.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 513 bytes after a leading "!" and adds a critical entry.
void report_critical(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As above with the string resource id (at most 255 bytes) as the format.
void report_id(UINT id, ...);
void report_critical_id(UINT id, ...);
