// engine.dll's trace exports: the one writer of the traces and assert reports of the host's
// process.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "base/enter_cc.h"
#include "base/string.h"
#include "base/trace_buffer.h"
#include "base/trace_log.h"

namespace {

// Keeps the text in the log's ring of recent lines for the assert report.
void remember(trace_buffer* ring, const char* text) {
  __enter_cc__ hold(trace_critical_section());
  if (ring->released) return;
  snprintf_z(ring->lines[ring->position].get(), trace_buffer::slot_size, "%s", text);
  ring->position = (ring->position + 1) % trace_buffer::slot_count;
}

std::string line(const char* fmt, auto... args) {
  char text[2048];
  snprintf_z(text, sizeof text, fmt, args...);
  return text;
}

// The calling stack, one module and offset a line.
std::string stack_lines() {
  void* addresses[20];
  const int count = backtrace(addresses, 20);
  std::string out;
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    const char* name = "";
    uintptr_t offset = 0;
    const auto address = reinterpret_cast<uintptr_t>(addresses[i]);
    if (dladdr(addresses[i], &info) && info.dli_fname) {
      const char* slash = std::strrchr(info.dli_fname, '/');
      name = slash ? slash + 1 : info.dli_fname;
      offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    out += line("%s: %08X(%08X)\n", name, static_cast<unsigned>(offset),
                static_cast<unsigned>(address));
  }
  return out;
}

// What every log said last, oldest first.
std::string recent_lines(trace_buffer* root) {
  std::string out;
  for (trace_buffer* ring = root; ring; ring = ring->next) {
    const std::string header = line("[Log: '%s']-------------------------------\n", ring->name);
    out += header;
    for (int i = 0; i < trace_buffer::slot_count; ++i) {
      const char* text = ring->lines[(ring->position + i) % trace_buffer::slot_count].get();
      if (text && *text) out += text;
    }
    out += header;
  }
  return out;
}

}  // namespace

HB_EXPORT void trace_file_diag(const char* log_name, const char* text) {
  if (!text) return;
  if (trace_buffer* ring = get_trace_buffer(log_name)) remember(ring, text);
  // Files go to the "log" folder beside the host when it has one.
  if (trace_log::flags() & trace_log::flag_files) trace_log::append_to_file(log_name, text);
}

HB_EXPORT int throw_assert(const char* source, int line_number, const void*) {
  trace_buffer* root = get_trace_buffer(nullptr);
  if (!root) return 0;
  __enter_cc__ hold(trace_critical_section());
  // One report per process: later asserts follow from the first.
  if (root->asserted) return 0;
  root->asserted = 1;
  const char* stars = "****************************************************\n";
  SYSTEMTIME now;
  GetLocalTime(&now);
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string report = std::string("\n") + stars;
  report += line("Assert in file:%s Ln:%d detected.\n", source ? source : "", line_number);
  report += line("Time: %d/%02d/%02d %02d:%02d:%02d\n", now.wYear, now.wMonth, now.wDay, now.wHour,
                 now.wMinute, now.wSecond);
  report += std::string("Client: ") + program + "\n";
  report += "[Stack]-------------------------------\n" + stack_lines() + "[End of Stack]\n";
  report += recent_lines(root);
  report += stars;
  trace_log::append_to_file("assert.log", report.c_str());
  return 0;
}
