// The trace texts of every module of the process: kept in their log's ring and appended to its file.
#include <cstring>

#include "base/trace_buffer.h"
#include "base/trace_log.h"
#include "crash/crash_report.h"
#include "crash/trace_lock.h"

void add_text(trace_buffer& buffer, const char* text) {
  if (!text) return;
  bounded_trace_lock hold(false);
  // A text that can't have the rings while a crash is handled is kept in the file only.
  if (!hold.held() || buffer.released) return;
  char* slot = buffer.lines[static_cast<size_t>(buffer.position)].get();
  if (slot) {
    const size_t length = strnlen(text, trace_buffer::slot_size - 1);
    std::memcpy(slot, text, length);
    slot[length] = '\0';
  }
  buffer.position = (buffer.position + 1) % trace_buffer::slot_count;
}

void trace_file_diag(const char* log_name, const char* text) {
  if (trace_buffer* buffer = get_trace_buffer(log_name)) add_text(*buffer, text);
  if (!(trace_log::flags() & trace_log::flag_files)) return;
  trace_log::append_to_file(log_name, text);
}
