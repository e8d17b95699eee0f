// The engine's calls on the firewall host and the host it holds.
#include "plugin_face/host_calls.h"

#include <atomic>

namespace {
std::atomic<harbelt_core*> engine_host{nullptr};
}  // namespace

void set_engine_host(harbelt_core* host) { engine_host = host; }
harbelt_core* get_engine_host() { return engine_host.load(); }

int32_t register_host_callback(harbelt_core* host, void* context, host_message_callback callback,
                               uint32_t* message) {
  if (!host) return -1;
  host_query_input input;
  input.first = reinterpret_cast<uintptr_t>(context);
  input.second = reinterpret_cast<uintptr_t>(callback);
  uint32_t number = 0;
  int32_t id = host->query(host_query::register_callback, &input, sizeof input, &number, sizeof number);
  if (message) *message = number;
  return id;
}

void unregister_host_callback(harbelt_core* host, int32_t registration) {
  if (!host) return;
  host->query(host_query::unregister_callback, &registration, sizeof registration, nullptr, 0);
}

host_notification_service* get_notification_service(harbelt_core* host) {
  if (!host) return nullptr;
  return static_cast<host_notification_service*>(host->get_plugin(notification_service_id, notification_interface_id));
}
