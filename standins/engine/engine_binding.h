// How the host stand-in hands its services to its engine library: the
// runtime forwards notify, get_plugin and query to them. Used by harbelt and
// engine.dll only; the system's modules know the library by the exports of
// interfaces/engine_runtime.h alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/harbelt_core.h"

// "engine_bind_host": the services the runtime forwards to, or null to cut
// them off (the host does so before it ends).
using engine_bind_host_fn = void (*)(harbelt_core* host);
inline constexpr char engine_bind_host_export[] = "engine_bind_host";
// The file in the machine root where the library writes one line per call.
inline constexpr char engine_call_log[] = "engine.log";
// "engine_bind_event_list": the host's event list, which reads an event
// container (the runtime's command 28, or 15 for the DNS cache's) during
// the call; a null function cuts it off.
using engine_event_list_fn = void (*)(void* context, int code, void* container);
using engine_bind_event_list_fn = void (*)(engine_event_list_fn list, void* context);
inline constexpr char engine_bind_event_list_export[] = "engine_bind_event_list";
// "engine_set_excluded_addresses": the IPv4 addresses (first byte highest)
// the runtime's address test answers as excluded; the list replaces the
// earlier one.
using engine_set_excluded_addresses_fn = void (*)(const uint32_t* addresses, size_t count);
inline constexpr char engine_set_excluded_addresses_export[] = "engine_set_excluded_addresses";
// "engine_set_verbose": whether each recorded call is printed as well as
// written to engine.log (the host's --verbose); off at load.
using engine_set_verbose_fn = void (*)(int on);
inline constexpr char engine_set_verbose_export[] = "engine_set_verbose";
