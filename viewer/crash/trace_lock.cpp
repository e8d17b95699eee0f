// The trace critical section with a bounded wait.
#include "crash/trace_lock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "base/trace_buffer.h"

namespace {
// About two seconds of tries: far beyond any ring update or report.
constexpr int kTries = 2000;

std::atomic<bool> g_crashing{false};
}  // namespace

void set_crash_in_progress(bool on) {
  g_crashing = on;
}

bool crash_in_progress() {
  return g_crashing;
}

bounded_trace_lock::bounded_trace_lock(bool bounded) {
  CRITICAL_SECTION* section = trace_critical_section();
  if (!section) return;
  if (!bounded && !crash_in_progress()) {
    EnterCriticalSection(section);
    section_ = section;
    return;
  }
  for (int i = 0; i < kTries; ++i) {
    if (TryEnterCriticalSection(section)) {
      section_ = section;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bounded_trace_lock::~bounded_trace_lock() {
  if (section_) LeaveCriticalSection(section_);
}
