// The per-object trace context: its lines, its operations and its file.
#include "log_context.h"

#include <cstdio>
#include <cstring>

#include "base/module_path.h"
#include "base/string.h"
#include "base/trace_log.h"

// The file's limit and the lock that serialises its moves between the
// processes that write it (named after the file).
struct log_context::size_bound {
  uint64_t limit = 0;
  std::string path;
  HANDLE lock = nullptr;

  size_bound(uint64_t bytes, std::string file) : limit(bytes), path(std::move(file)) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a: the same name in every process
    for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "hb_trace_bound_%016llx",
                  static_cast<unsigned long long>(hash));
    lock = CreateMutexA(nullptr, FALSE, name);
  }
  ~size_bound() {
    if (lock) CloseHandle(lock);
  }
  size_bound(const size_bound&) = delete;
  size_bound& operator=(const size_bound&) = delete;

  bool full() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    return ((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) >= limit;
  }

  void keep() const {
    if (!lock || !(trace_log::flags() & trace_log::flag_files) || !full()) return;
    // A process that finds another moving the file writes on: the other
    // one's move makes room. Nobody waits for a peer that may be stopped.
    const DWORD taken = WaitForSingleObject(lock, 0);
    if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) return;
    // Looked at again under the lock: a peer may have moved it just now.
    if (full()) trace_log::start_file(path.c_str());
    ReleaseMutex(lock);
  }
};

void log_context::bound_size(uint64_t limit) {
  char path[MAX_PATH];
  make_log_file_path(log_file_.empty() ? nullptr : log_file_.c_str(), path, sizeof path);
  bound_ = limit ? std::make_shared<size_bound>(limit, path) : nullptr;
}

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
  if (bound_) bound_->keep();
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
