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

// The host the engine holds (null without a host); the help-link service
// reads it.
void set_engine_host(harbelt_core* host);
harbelt_core* get_engine_host();
