// The engine's own log files "hb_data.log" and "cleaner.log".
#include "module/engine_log.h"

#include "module/engine_testing.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include <windows.h>

#include "base/string.h"
#include "base/trace_log.h"

namespace {

std::string data_log = "hb_data.log";
std::string cleaner_log = "cleaner.log";

// Rotation must not run while a writer of this module appends.
std::mutex& rotation_lock() {
  static std::mutex lock;
  return lock;
}

void put_piece(const char* log_name, const char* piece) {
  DWORD flags = trace_log::flags();
  if (flags & trace_log::flag_debugger) OutputDebugStringA(piece);
  if (flags & trace_log::flag_files) {
    if (trace_file_diag_fn writer = trace_log::file_writer()) {
      writer(log_name, piece);
    } else {
      std::lock_guard<std::mutex> hold(rotation_lock());
      trace_log::append_to_file(log_name, piece);
    }
  }
}

void write_line(const char* log_name, const char* text) {
  if (!(trace_log::flags() & (trace_log::flag_debugger | trace_log::flag_files))) return;
  char pid[32];
  snprintf_z(pid, sizeof pid, "[0x%X]  ", static_cast<unsigned>(GetCurrentProcessId()));
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[64];
  snprintf_z(stamp, sizeof stamp, "%d/%02d/%02d %02d:%02d:%02d\t", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
  char cut[max_engine_log_text + 1];
  snprintf_z(cut, sizeof cut, "%s", text ? text : "");
  put_piece(log_name, pid);
  put_piece(log_name, stamp);
  put_piece(log_name, cut);
  put_piece(log_name, "\n");
}

void vwrite_line(const char* log_name, const char* format, va_list args) {
  if (!(trace_log::flags() & (trace_log::flag_debugger | trace_log::flag_files))) return;
  char text[max_engine_log_text + 1];
  vsnprintf_z(text, sizeof text, format ? format : "", args);
  write_line(log_name, text);
}

}  // namespace

void set_engine_log_names(const char* data, const char* cleaner) {
  data_log = data ? data : "hb_data.log";
  cleaner_log = cleaner ? cleaner : "cleaner.log";
}
const char* data_log_name() { return data_log.c_str(); }
const char* cleaner_log_name() { return cleaner_log.c_str(); }

void write_data_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite_line(data_log.c_str(), format, args);
  va_end(args);
}

void write_cleaner_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite_line(cleaner_log.c_str(), format, args);
  va_end(args);
}

void write_data_log_text(const char* text) { write_line(data_log.c_str(), text); }

void make_log_file_path(char* path, size_t size, const char* file_name) {
  // The base library's trace files follow the same rule and share the
  // remembered answer about the "log" folder.
  ::make_log_file_path(file_name, path, size);
}

void rotate_log_file(const char* file_name) {
  char path[MAX_PATH];
  make_log_file_path(path, sizeof path, file_name);
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  CloseHandle(file);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return;
  unsigned long long size = (static_cast<unsigned long long>(high) << 32) | low;
  if (size <= 1048576ull) return;
  if (!(trace_log::flags() & trace_log::flag_files)) return;
  std::lock_guard<std::mutex> hold(rotation_lock());
  make_log_file_path(path, sizeof path, file_name);
  char rotated[MAX_PATH];
  make_rotated_path(path, rotated, sizeof rotated);
  DeleteFileA(rotated);
  MoveFileA(path, rotated);
}
