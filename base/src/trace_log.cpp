// The trace log: settings read once, lines with their time stamps to the
// debugger and to the module's log file, and the rotation of that file.
#include "base/trace_log.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "base/string.h"

namespace {

// Serialises the writers of this module: a line's pieces never interleave
// with another thread's. A mutex stands for the design's manual-reset lock
// event on purpose: waiting for such an event and then resetting it lets two
// threads that wait at once both pass, and their lines interleave.
std::mutex& write_lock() {
  static std::mutex lock;
  return lock;
}

DWORD read_flags() {
  DWORD flags = trace_log::default_flags;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, "EnableQWINLog", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
      flags = value;
    RegCloseKey(key);
  }
  return flags;
}

}  // namespace

trace_log::trace_log() { flags_.store(read_flags(), std::memory_order_release); }

trace_log& trace_log::settings() {
  static trace_log record;
  return record;
}

void trace_log::set_flags(DWORD flags) {
  settings();
  flags_.store(flags, std::memory_order_release);
}

void trace_log::emit(DWORD flags, const char* log_name, const char* piece) const {
  if (flags & flag_debugger) OutputDebugStringA(piece);
  if (flags & flag_files) {
    if (file_writer_) file_writer_(log_name, piece);
    else append_to_file(log_name, piece);
  }
}

void trace_log::write_line(const char* log_name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwrite(log_name, format, args);
  va_end(args);
}

#if !defined(__GNUC__) || defined(__clang__)
// Compilers that cannot pass the arguments on from an inline call test the
// flags here.
void trace_log::write(const char* log_name, const char* format, ...) {
  if (!(flags_.load(std::memory_order_relaxed) & (flag_files | flag_debugger))) return;
  va_list args;
  va_start(args, format);
  vwrite(log_name, format, args);
  va_end(args);
}
#endif

void trace_log::vwrite(const char* log_name, const char* format, va_list args) {
  if (!(flags_.load(std::memory_order_relaxed) & (flag_files | flag_debugger))) return;
  const trace_log& s = settings();
  // One reading per line: the pieces of a line go to the same outputs.
  const DWORD flags = flags_.load(std::memory_order_acquire);
  if (!(flags & (flag_files | flag_debugger))) return;

  std::lock_guard<std::mutex> hold(write_lock());
  char text[max_text + 1];
  vsnprintf_z(text, sizeof text, format ? format : "", args);

  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[64];
  if (flags & flag_short_time)
    snprintf_z(stamp, sizeof stamp, "%02d:%02d:%02d   ", now.wHour, now.wMinute, now.wSecond);
  else
    snprintf_z(stamp, sizeof stamp, "%d/%02d/%02d %02d:%02d:%02d   ", now.wYear, now.wMonth, now.wDay, now.wHour,
               now.wMinute, now.wSecond);
  s.emit(flags, log_name, stamp);
  s.emit(flags, log_name, text);
  s.emit(flags, log_name, "\n");
}

void trace_log::append_to_file(const char* log_name, const char* text) {
  if (!text) return;
  char path[MAX_PATH];
  make_log_file_path(log_name, path, sizeof path);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  std::string bytes;
  bytes.reserve(std::strlen(text) + 8);
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') bytes += '\r';
    bytes += *p;
  }
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

void trace_log::start_file(const char* log_name) {
  if (!(flags() & flag_files)) return;
  std::lock_guard<std::mutex> hold(write_lock());
  char path[MAX_PATH], rotated[MAX_PATH];
  make_log_file_path(log_name, path, sizeof path);
  make_rotated_path(path, rotated, sizeof rotated);
  DeleteFileA(rotated);
  MoveFileA(path, rotated);
}
