// The process-wide trace writer of a module. "EnableQWINLog" (HKLM
// "Software") switches it: 1 short time stamps, 2 write files (or hand them
// to the hosting program's trace_file_diag), 4 send lines to the debugger,
// 8 show help ids instead of opening help. Read once per module copy.
#pragma once

#include <atomic>
#include <cstdarg>

#include <windows.h>

// The hosting program's exports (hb_viewer.exe, else engine.dll).
using trace_file_diag_fn = void (*)(const char* log_name, const char* text);
using throw_assert_fn = int (*)(const char* source, int line, const void* frame);

class trace_log {
 public:
  static constexpr DWORD flag_short_time = 1;
  static constexpr DWORD flag_files = 2;
  static constexpr DWORD flag_debugger = 4;
  static constexpr DWORD flag_help_ids = 8;
  static constexpr DWORD default_flags = flag_short_time | flag_debugger;
  // Longest text of one line; longer texts are cut.
  static constexpr int max_text = 1023;

  // One line: time stamp, text, line end. A null log name is the default
  // log, a bare name a file in the log folder, a name with a path
  // separator a full path. With files and debugger off, the test of the
  // flags is made where it is called, and the call costs nothing more.
#if defined(__GNUC__) && !defined(__clang__)
  __attribute__((always_inline, format(printf, 2, 3))) static inline void write(const char* log_name,
                                                                               const char* format, ...) {
    if (flags_.load(std::memory_order_relaxed) & (flag_files | flag_debugger))
      write_line(log_name, format, __builtin_va_arg_pack());
  }
#else
  static void write(const char* log_name, const char* format, ...) __attribute__((format(printf, 2, 3)));
#endif
  static void write_line(const char* log_name, const char* format, ...) __attribute__((format(printf, 2, 3)));
  static void vwrite(const char* log_name, const char* format, va_list args);
  // Appends text to the log's file, LF written as CR LF and CR dropped.
  static void append_to_file(const char* log_name, const char* text);
  // Moves the previous file of the log aside to its ".0" name.
  static void start_file(const char* log_name);

  // Binds the hosting program's exports and rotates "assert.log".
  static bool bind_host(bool require);
  static bool bind_exports(HMODULE host);
  // With release set: frees the trace buffer chain and the trace critical
  // section.
  static void release_buffers(bool release);

  // The settings record, initialised on first use.
  static trace_log& settings();
  static DWORD flags() {
    settings();
    return flags_.load();
  }
  // Some modules choose their own outputs at load (the update engine
  // writes files whatever the registry says).
  static void set_flags(DWORD flags);
  static trace_file_diag_fn file_writer() { return settings().file_writer_; }
  static throw_assert_fn assert_writer() { return settings().assert_writer_; }

 private:
  trace_log();
  void emit(DWORD flags, const char* log_name, const char* piece) const;

  // All bits set until the settings are read, so that a disabled trace
  // call costs one test of the flags once they are; changed without a lock.
  static constexpr DWORD not_read = ~0u;
  static inline std::atomic<DWORD> flags_{not_read};
  trace_file_diag_fn file_writer_ = nullptr;
  throw_assert_fn assert_writer_ = nullptr;
};

// The file path of a log (at most MAX_PATH bytes with the NUL): see
// trace_log::write for the naming rule. The "log" folder beside the
// executable is looked up once per process.
void make_log_file_path(const char* log_name, char* path, size_t size);
// path with everything from the file name's last "." replaced by ".0".
void make_rotated_path(const char* path, char* rotated, size_t size);
