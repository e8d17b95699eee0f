// The trace buffers: rings of recent trace lines per set, chained from the
// first set and guarded by the trace critical section.
#include "base/trace_buffer.h"

#include <mutex>

#include "base/enter_cc.h"
#include "base/string.h"
#include "base/trace_log.h"

namespace {

struct trace_section {
  CRITICAL_SECTION section;
  bool initialised = false;
  bool deleted = false;
  // Guards the two flags, which the design leaves bare, on purpose: a set
  // asked for by two threads at once must still initialise the section
  // once, and never after it was deleted.
  std::mutex guard;
};

trace_section& section_state() {
  static trace_section state;
  return state;
}

trace_buffer& first_set() {
  // Made after the section's state, so that it is released (by its
  // destructor, at process exit) while that state still exists.
  section_state();
  static trace_buffer first(1);
  return first;
}

}  // namespace

trace_buffer::trace_buffer(BYTE owner_flag) : owner(owner_flag) {
  for (auto& line : lines) line.reset(new char[slot_size]());
}

CRITICAL_SECTION* trace_critical_section() {
  trace_section& s = section_state();
  std::lock_guard<std::mutex> hold(s.guard);
  if (s.deleted) return nullptr;
  if (!s.initialised) {
    InitializeCriticalSection(&s.section);
    s.initialised = true;
  }
  return &s.section;
}

trace_buffer* get_trace_buffer(const char* log_name) {
  trace_buffer& first = first_set();
  if (first.released) return nullptr;
  __enter_cc__ hold(trace_critical_section());
  if (first.released) return nullptr;
  if (!log_name || !*log_name) return &first;
  trace_buffer* last = &first;
  for (trace_buffer* b = &first; b; b = b->next) {
    if (b != &first && _mbsicmp(reinterpret_cast<const unsigned char*>(b->name),
                                reinterpret_cast<const unsigned char*>(log_name)) == 0)
      return b;
    last = b;
  }
  auto* fresh = new trace_buffer();
  snprintf_z(fresh->name, sizeof fresh->name, "%s", log_name);
  last->next = fresh;
  return fresh;
}

void trace_buffer::release() {
  if (released) return;
  __enter_cc__ hold(trace_critical_section());
  if (released) return;
  if (owner) {
    trace_buffer* b = next;
    while (b) {
      trace_buffer* following = b->next;
      for (auto& line : b->lines) line.reset();
      b->released = 1;
      b->next = nullptr;
      delete b;
      b = following;
    }
    next = nullptr;
  }
  for (auto& line : lines) line.reset();
  released = 1;
}

void trace_log::release_buffers(bool release) {
  if (!release) return;
  first_set().release();
  trace_section& s = section_state();
  std::lock_guard<std::mutex> hold(s.guard);
  if (s.initialised && !s.deleted) DeleteCriticalSection(&s.section);
  s.deleted = true;
}
