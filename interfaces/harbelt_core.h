// The firewall host's interface, passed to a plug-in with the attach
// command, and the services of the host that plug-ins call through it. The
// host is outside the system: a stand-in program serves this interface,
// tests a fake of their own.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"

// Numbered queries of the host.
namespace host_query {
constexpr int may_change_settings = 5;  // no input; out: 4 bytes preset to 1, 0 when the user may not
constexpr int open_help_link = 20;      // in: host_query_input {0, address text, 0}
constexpr int start_program = 20;       // in: a process_start_record (engine_runtime.h)
constexpr int parent_window = 21;       // out: the 4-byte parent window of plug-in dialogs
constexpr int columns_changed = 23;     // no input, no output
constexpr int register_callback = 29;   // in: {0, context, callback}; out: the 4-byte message number
constexpr int unregister_callback = 30; // in: the 4-byte registration id
constexpr int user_token = 33;          // out: the logged-on user's 4-byte access token (0: none), closed by the caller
}  // namespace host_query

// A registered callback: two message parameters that plug-ins ignore, then
// its context.
using host_message_callback = void (*)(WPARAM, LPARAM, void* context);

// The input of queries 20 and 29: three 32-bit words on the original
// platform, pointer-sized words here.
struct host_query_input {
  uintptr_t zero = 0;
  uintptr_t first = 0;
  uintptr_t second = 0;
};

class harbelt_core {
 public:
  virtual ~harbelt_core() = default;
  // Tells the host about a plug-in's state on the plug-in's command set.
  virtual void notify(const GUID& command_set, int code, const void* data, uint32_t size) = 0;
  // The loaded plug-in of that identifier, or null; the caller adds its
  // own reference. Hosts without a plug-in registry answer null.
  virtual harbelt_plugin* get_loaded_plugin(const GUID& plugin_id) {
    (void)plugin_id;
    return nullptr;
  }
  // The host's plug-in registry: an interface or null.
  virtual void* get_plugin(const GUID& plugin_id, const GUID& interface_id) = 0;
  // A numbered query with an input and an output record; its result. Query
  // 29 answers a registration id, -1 when it registered nothing.
  virtual int32_t query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) = 0;
};

// The record of an alert that the host's notification service shows: 60
// bytes of 32-bit fields on the original platform, pointer-sized fields at
// the same places here.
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

// The host's notification service, fetched with get_plugin under
// notification_service_id and notification_interface_id; null means no
// alerts are shown.
class host_notification_service {
 public:
  virtual ~host_notification_service() = default;
  // Shows an alert_record.
  virtual void show_alert(const void* record) = 0;
  // Withdraws the alert with this identifier.
  virtual void withdraw_alert(GUID alert_id) = 0;
};
