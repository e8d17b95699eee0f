// The engine's own identifiers towards the host (plug-in, command set,
// cleaner alert) and the numbers of its five host messages, held
// process-wide: -1 until the host has registered them.
#pragma once

#include <atomic>
#include <cstdint>

#include <windows.h>

// The engine's plug-in identifier; it also names the engine's own command
// set (336-338) and its notifications to the host (10000, 10001).
extern const GUID engine_plugin_id;
// The alert the cleaner shows while it runs; also its "EventReportFrom" key.
extern const GUID cleaner_alert_id;

namespace engine_notify {
constexpr int logs_opened = 10000;
constexpr int logs_closed = 10001;
}  // namespace engine_notify

struct engine_host_messages {
  std::atomic<int32_t> open_logs{-1};
  std::atomic<int32_t> close_logs{-1};
  std::atomic<int32_t> open_logs_viewer{-1};
  std::atomic<int32_t> close_logs_viewer{-1};
  std::atomic<int32_t> run_thread{-1};
};
engine_host_messages& host_messages();

// The alert record the engine hands to the host's notification service:
// 60 bytes of 32-bit fields on the original platform, pointer-sized fields
// at the same places here.
struct alert_record {
  uint32_t size = sizeof(alert_record);
  uint32_t mask = 7;
  HICON icon = nullptr;
  const char* title = nullptr;
  const char* text = nullptr;
  uint32_t reserved = 0;
  GUID id{};
  uint32_t reserved2 = 0;
  uint32_t reserved3 = 0;
  void* context = nullptr;
  uint32_t flag = 1;
  uint32_t reserved4 = 0;
};

// Names of the log-access channel's kernel objects (GUID form, no braces);
// a section's mutex is "mutex_" followed by the section's name.
namespace channel_names {
extern const char* const instance_mutex;
extern const char* const listener_number;  // 4-byte message-number sections
extern const char* const request_number;
extern const char* const registration;  // 1038 bytes
extern const char* const request;       // 1549 bytes
extern const char* const change;        // 1037 bytes
extern const char* const reply;         // 10240 bytes
}  // namespace channel_names

// Messages the engine sends to the channel's clients.
constexpr UINT msg_reply_ready = 1800;
constexpr UINT msg_record_changed = 1801;

// Message-number sections in which the engine publishes four of its host
// messages for other processes (GUID form, no braces).
namespace published_names {
extern const char* const open_logs;
extern const char* const close_logs;
extern const char* const open_logs_viewer;
extern const char* const close_logs_viewer;
}  // namespace published_names
