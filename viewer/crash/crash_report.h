// The viewer's diagnostics host: the exports every module of the process
// hands its trace texts and asserts to, the assert report with its stack
// list, and the crash guard around the program's run. Used by the program's
// entry (main.cpp) and by the modules that bind the exports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct trace_buffer;

extern "C" {
// Records one text of the named log in its ring and appends it to the log's file.
HB_EXPORT void trace_file_diag(const char* log_name, const char* text);
// Writes the process's one assert report; the stack list starts at frame
// (null: here). Returns 0.
HB_EXPORT int throw_assert(const char* source, int line, const void* frame);
}

bool report_assert(const char* source, int line, const void* frame);
void add_text(trace_buffer& buffer, const char* text);
bool write_assert_report(trace_buffer& root, const char* source, int line, const void* frame);

// Up to max return addresses from the frame-pointer chain starting at frame.
bool walk_stack(const void** addresses, const void* frame, int max, int* count);
// 0 valid, 1 null frame, 2 zero return address, 3 no call before the return
// address, 4 frame or code not readable.
int check_stack_frame(const void* frame);
uintptr_t find_module_base(const void* address);
bool is_accessible_page(const void* address);
bool is_dump_registered();

LONG WINAPI crash_handler(EXCEPTION_POINTERS* exception);
// The program's entry: the dump module when registered, then body guarded by
// crash_handler; -1 when a crash ended it.
int viewer_entry(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show);

namespace crash_testing {
// Runs function under the crash guard as the entry does; -1 after a crash.
int run_guarded(int (*function)(void*), void* argument);
// Forgets that a report or a crash was handled.
void reset();
// Forgets the crashes handled (part of reset).
void forget_crashes();
}  // namespace crash_testing
