// The process's one assert report in "assert.log": header, stack list, the rings of every log.
#include <atomic>
#include <cstdio>
#include <string>

#include "base/module_path.h"
#include "base/trace_buffer.h"
#include "base/trace_log.h"
#include "crash/crash_report.h"
#include "crash/trace_lock.h"

namespace {

constexpr char kAssertLog[] = "assert.log";
constexpr char kStars[] = "****************************************************\n";
constexpr int kMaxStack = 20;

// Also kept outside the root's flag: a report that can't have the trace
// section still happens once only.
std::atomic<bool> g_report_written{false};

void put(const std::string& piece) {
  trace_log::append_to_file(kAssertLog, piece.c_str());
}

// Base 0, which find_module_base gives for an address in no module, yields an empty name, as does
// a failed query.
std::string module_name(uintptr_t base) {
  if (!base) return {};
  char path[MAX_PATH] = {};
  if (!GetModuleFileNameA(reinterpret_cast<HMODULE>(base), path, sizeof path)) return {};
  std::string name = path;
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void write_header(const char* source, int line) {
  put(std::string("\n") + kStars);
  char text[2048];
  // A longer source name is cut to the buffer by snprintf; a null one is printed as nothing.
  std::snprintf(text, sizeof text, "Assert in file:%s Ln:%d detected.\n", source ? source : "", line);
  put(text);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::snprintf(text, sizeof text, "Time: %d/%02d/%02d %02d:%02d:%02d\n", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute, now.wSecond);
  put(text);
  put("Client: " + module_path(nullptr) + "\n");
}

void write_stack(const void* frame) {
  const void* addresses[kMaxStack] = {};
  // Stays 0 when no frame passes the check, and the list is then written with its two marker lines
  // only.
  int count = 0;
  walk_stack(addresses, frame, kMaxStack, &count);
  put("[Stack]-------------------------------\n");
  // Two hex digits for each byte of a pointer: 16 in a 64-bit build.
  constexpr int width = static_cast<int>(sizeof(void*) * 2);
  for (int i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(addresses[i]);
    const uintptr_t base = find_module_base(addresses[i]);
    char text[MAX_PATH + 64];
    // The offset in the module comes first, then the full address: 0x140001234 in a module based
    // at 0x140000000 prints 00001234(0000000140001234). Without a module the offset is 0.
    std::snprintf(text, sizeof text, "%s: %08llX(%0*llX)\n", module_name(base).c_str(),
                  static_cast<unsigned long long>(base ? address - base : 0), width,
                  static_cast<unsigned long long>(address));
    put(text);
  }
  put("[End of Stack]\n");
}

// Follows next from the root through every log's ring. The caller must hold the trace lock, since
// add_text changes the slots and the position under it.
void write_rings(trace_buffer& root) {
  for (trace_buffer* b = &root; b; b = b->next) {
    const std::string header = std::string("[Log: '") + b->name + "']-------------------------------\n";
    put(header);
    for (int i = 0; i < trace_buffer::slot_count; ++i) {
      // The position is the slot to be written next, so in a full ring it holds the oldest text.
      // With four slots and position 1 the order is 1, 2, 3, 0. Slots not yet used are skipped
      // below.
      const char* text = b->lines[static_cast<size_t>((b->position + i) % trace_buffer::slot_count)].get();
      if (text && *text) put(text);
    }
    put(header);
  }
}

}  // namespace

bool write_assert_report(trace_buffer& root, const char* source, int line, const void* frame) {
  bounded_trace_lock hold(false);
  // The exchange lets just one of several threads through, even when none of them got the lock.
  // The later ones return false and write nothing.
  if (root.asserted || g_report_written.exchange(true)) return false;
  // The root's own flag is changed only under the lock; without it g_report_written alone bars a
  // second report.
  if (hold.held()) root.asserted = 1;
  write_header(source, line);
  write_stack(frame ? frame : __builtin_frame_address(0));
  // The rings change under a report that could not have the section: they are left out.
  if (hold.held() && !root.released) write_rings(root);
  put(kStars);
  return true;
}

// The result is false whether or not a report was written, so throw_assert, which passes it on,
// returns 0.
bool report_assert(const char* source, int line, const void* frame) {
  if (trace_buffer* root = get_trace_buffer(nullptr)) write_assert_report(*root, source, line, frame);
  return false;
}

int throw_assert(const char* source, int line, const void* frame) {
  return report_assert(source, line, frame) ? 1 : 0;
}

// Both report flags must be cleared, because either one alone stops write_assert_report. The crash
// count goes too, or crash_handler would return at once.
void crash_testing::reset() {
  g_report_written = false;
  forget_crashes();
  if (trace_buffer* root = get_trace_buffer(nullptr)) root->asserted = 0;
}
