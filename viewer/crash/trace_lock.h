// The trace critical section taken with a bounded wait, so that a crash
// while another thread (or the crashed one) holds it can't stop the report.
// Used by the rings and the assert report.
#pragma once

#include <windows.h>

class bounded_trace_lock {
 public:
  // Without bounded, waits as long as it takes (except while a crash is handled).
  explicit bounded_trace_lock(bool bounded);
  ~bounded_trace_lock();
  bounded_trace_lock(const bounded_trace_lock&) = delete;
  bounded_trace_lock& operator=(const bounded_trace_lock&) = delete;
  // False when the section could not be had in time (or is gone).
  bool held() const { return section_ != nullptr; }

 private:
  CRITICAL_SECTION* section_ = nullptr;
};

// Set while the crash handler runs: every wait on the crash path is bounded.
void set_crash_in_progress(bool on);
bool crash_in_progress();
