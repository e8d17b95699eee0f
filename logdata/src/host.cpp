#include "host.h"

#include <atomic>

namespace {
std::atomic<harbelt_core*> engine_host{nullptr};
}  // namespace

void set_engine_host(harbelt_core* host) { engine_host = host; }
harbelt_core* get_engine_host() { return engine_host.load(); }

const GUID notification_service_id = {0x6c1e2a40, 0x3b7d, 0x4f15, {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
const GUID notification_interface_id = {0x6c1e2a41, 0x3b7d, 0x4f15, {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};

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
