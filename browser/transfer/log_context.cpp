// The per-object trace context: its lines, its operations and its file.
#include "log_context.h"

#include <cstring>

#include "base/module_path.h"
#include "base/string.h"
#include "base/trace_log.h"

void log_context::open(const char* file_name, bool rotate, bool in_module_folder) {
  const char* name = file_name ? file_name : "";
  if (in_module_folder && module_) {
    char path[MAX_PATH];
    get_module_path(module_, path, sizeof path);
    path[file_name_of(path) - path] = '\0';
    log_file_ = std::string(path) + name;
  } else {
    log_file_ = name;
  }
  const DWORD flags = trace_log::flags();
  if (rotate && (flags & trace_log::flag_files)) trace_log::start_file(log_file_.c_str());
}

void log_context::trace(const char* text, const char* subject, bool success) const {
  trace_at(location_.c_str(), text, subject, success);
}

void log_context::trace_at(const char* location, const char* text, const char* subject,
                           bool success) const {
  char line[trace_log::max_text + 1];
  const char* mark = success ? "[+]" : "[-]";
  if (!location) location = "";
  if (subject)
    snprintf_z(line, sizeof line, "%s[loc:%s.%s][ob:%s] %s", mark, object_.c_str(), location,
               subject, text ? text : "");
  else
    snprintf_z(line, sizeof line, "%s[loc:%s.%s] %s", mark, object_.c_str(), location,
               text ? text : "");
  write_line(line);
}

void log_context::trace_reason(const char* text, const char* subject, bool success,
                               DWORD reason) const {
  char with_reason[trace_log::max_text + 1];
  snprintf_z(with_reason, sizeof with_reason, "%s; reason: 0x%08x", text ? text : "",
             static_cast<unsigned>(reason));
  trace(with_reason, subject, success);
}

void log_context::write_line(const char* line) const {
  trace_log::write(log_file_.empty() ? nullptr : log_file_.c_str(), "%s", line);
}

log_context::operation::operation(log_context& context, const char* name)
    : context_(context), saved_(context.location_) {
  context_.saved_location_ = saved_;
  context_.location_ = name ? name : "";
}

log_context::operation::~operation() {
  context_.location_ = saved_;
  context_.restore_object_name();
}

void log_file_writer(const char* file_name, const char* text) {
  if (!file_name || !text) return;
  HANDLE file = CreateFileA(file_name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_ARCHIVE, nullptr);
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
  if (!bytes.empty())
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}
