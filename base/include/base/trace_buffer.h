// The recent texts of one trace log, kept by a hosting program so that its
// assert report can show what each log said last. One chain per module copy,
// behind a first set with an empty name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <windows.h>

struct trace_buffer {
  static constexpr int slot_count = 20;
  static constexpr int slot_size = 500;  // 499 bytes of text and a NUL

  std::array<std::unique_ptr<char[]>, slot_count> lines;
  int32_t position = 0;  // slot written next, 0..19
  trace_buffer* next = nullptr;
  char name[MAX_PATH] = {};
  BYTE owner = 0;
  BYTE released = 0;
  BYTE asserted = 0;

  explicit trace_buffer(BYTE owner_flag = 0);
  ~trace_buffer() { release(); }
  trace_buffer(const trace_buffer&) = delete;
  trace_buffer& operator=(const trace_buffer&) = delete;

  // Frees the texts once; the owner also frees the rest of the chain.
  void release();
};

// The set of a log name (compared without case), created at the end of the
// chain when missing; the first set for a null or empty name; null once the
// chain has been released.
trace_buffer* get_trace_buffer(const char* log_name);

// The one critical section that guards the chain and its rings (null once
// deleted by trace_log::release_buffers).
CRITICAL_SECTION* trace_critical_section();
