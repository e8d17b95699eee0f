// What the engine calls on the firewall host that attaches it. The host is
// outside the system: a stand-in program serves this interface, tests a
// fake of their own.
#pragma once

#include <cstdint>

#include <windows.h>

// Host queries the engine uses.
namespace host_query {
constexpr int open_help_link = 20;      // in: three u32 0, address text, 0
constexpr int register_callback = 29;   // in: 0, context, callback; out: message number
constexpr int unregister_callback = 30; // in: the registration id
}  // namespace host_query

// A registered callback: two message parameters the engine ignores, then
// its context.
using host_message_callback = void (*)(WPARAM, LPARAM, void* context);

// The 12-byte input of queries 20 and 29 (pointer-sized words here).
struct host_query_input {
  uintptr_t zero = 0;
  uintptr_t first = 0;
  uintptr_t second = 0;
};

class harbelt_core {
 public:
  virtual ~harbelt_core() = default;
  // Tells the host about the engine's state on the engine's command set.
  virtual void notify(const GUID& command_set, int code, const void* data, uint32_t size) = 0;
  // The host's plug-in registry: an interface or null.
  virtual void* get_plugin(const GUID& plugin_id, const GUID& interface_id) = 0;
  // A numbered query with an input and an output record; its result.
  virtual int32_t query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) = 0;
};

// The host's notification service, fetched with get_plugin under the
// product's identifiers below; null means no alerts are shown.
class host_notification_service {
 public:
  virtual ~host_notification_service() = default;
  // Shows an alert record (60 bytes, laid out by the plug-in face).
  virtual void show_alert(const void* record) = 0;
  // Withdraws the alert with this identifier.
  virtual void withdraw_alert(GUID alert_id) = 0;
};

// The product's identifiers of the notification service and its interface.
extern const GUID notification_service_id;
extern const GUID notification_interface_id;

// Query 29: registers callback for a window message; the message number
// lands in *message. The result is the registration id (-1 without host).
int32_t register_host_callback(harbelt_core* host, void* context, host_message_callback callback,
                               uint32_t* message);
// Query 30.
void unregister_host_callback(harbelt_core* host, int32_t registration);
host_notification_service* get_notification_service(harbelt_core* host);

// The host the engine holds (null without a host); the help-link service
// reads it.
void set_engine_host(harbelt_core* host);
harbelt_core* get_engine_host();
