// The engine's calls on the firewall host that attached it, and the host
// it holds for the services that reach the host on their own (help links).
#pragma once

#include <cstdint>

#include "interfaces/harbelt_core.h"

// Query 29: registers callback for a window message; the message number
// lands in *message. The result is the registration id (-1 without host).
int32_t register_host_callback(harbelt_core* host, void* context, host_message_callback callback,
                               uint32_t* message);
// Query 30.
void unregister_host_callback(harbelt_core* host, int32_t registration);
host_notification_service* get_notification_service(harbelt_core* host);

// The host the engine holds (null without a host).
void set_engine_host(harbelt_core* host);
harbelt_core* get_engine_host();
