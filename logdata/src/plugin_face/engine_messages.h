// The numbers of the engine's five host messages, held process-wide: -1
// until the host has registered them.
#pragma once

#include <atomic>
#include <cstdint>

struct engine_host_messages {
  std::atomic<int32_t> open_logs{-1};
  std::atomic<int32_t> close_logs{-1};
  std::atomic<int32_t> open_logs_viewer{-1};
  std::atomic<int32_t> close_logs_viewer{-1};
  std::atomic<int32_t> run_thread{-1};
};
engine_host_messages& host_messages();
