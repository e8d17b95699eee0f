// The diagnostics exports of a hosting program, as the stand-alone viewer
// offers them: every module of the process hands its trace texts here; the
// last 20 texts of each log stay in memory for the one assert report.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstring>
#include <string>

#include "base/enter_cc.h"
#include "base/string.h"
#include "base/trace_buffer.h"
#include "base/trace_log.h"

namespace {

void add_text(trace_buffer* b, const char* text) {
  __enter_cc__ hold(trace_critical_section());
  if (!text || b->released) return;
  char* slot = b->lines[b->position].get();
  snprintf_z(slot, trace_buffer::slot_size, "%s", text);
  b->position = (b->position + 1) % trace_buffer::slot_count;
}

std::string format(const char* fmt, auto... args) {
  char buf[2048];
  snprintf_z(buf, sizeof buf, fmt, args...);
  return buf;
}

std::string stack_list(const void* frame) {
  void* addresses[20];
  int count = backtrace(addresses, 20);
  std::string out;
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    const char* name = "";
    uintptr_t offset = 0;
    auto address = reinterpret_cast<uintptr_t>(addresses[i]);
    if (dladdr(addresses[i], &info) && info.dli_fname) {
      const char* slash = std::strrchr(info.dli_fname, '/');
      name = slash ? slash + 1 : info.dli_fname;
      offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    out += format("%s: %08X(%08X)\n", name, static_cast<unsigned>(offset), static_cast<unsigned>(address));
  }
  return out;
}

}  // namespace

HB_EXPORT void trace_file_diag(const char* log_name, const char* text) {
  if (trace_buffer* b = get_trace_buffer(log_name)) add_text(b, text);
  if (!(trace_log::flags() & trace_log::flag_files) || !text) return;
  trace_log::append_to_file(log_name, text);
}

HB_EXPORT int throw_assert(const char* source, int line, const void* frame) {
  trace_buffer* root = get_trace_buffer(nullptr);
  if (!root) return 0;
  __enter_cc__ hold(trace_critical_section());
  if (root->asserted) return 0;
  root->asserted = 1;
  const char* stars = "****************************************************\n";
  SYSTEMTIME now;
  GetLocalTime(&now);
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string report = std::string("\n") + stars;
  report += format("Assert in file:%s Ln:%d detected.\n", source ? source : "", line);
  report += format("Time: %d/%02d/%02d %02d:%02d:%02d\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                   now.wSecond);
  report += std::string("Client: ") + exe + "\n";
  report += "[Stack]-------------------------------\n";
  report += stack_list(frame);
  report += "[End of Stack]\n";
  for (trace_buffer* b = root; b; b = b->next) {
    std::string header = format("[Log: '%s']-------------------------------\n", b->name);
    report += header;
    for (int i = 0; i < trace_buffer::slot_count; ++i) {
      const char* text = b->lines[(b->position + i) % trace_buffer::slot_count].get();
      if (text && *text) report += text;
    }
    report += header;
  }
  report += stars;
  trace_log::append_to_file("assert.log", report.c_str());
  return 0;
}
