// Profiler counters and the report they write when the process ends.
#include "base/profiler.h"

#include "base/trace_log.h"

int64_t profile_counter::total_ms() const {
  auto total = clock::duration(static_cast<clock::rep>(total_.load()));
  return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
}

profile_counter::~profile_counter() {
  trace_log::write("profiler.log", "PROFILE_REPORT %s calls %d times, takes %d ms", name_.c_str(),
                   static_cast<int>(calls()), static_cast<int>(total_ms()));
}
