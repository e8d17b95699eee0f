// How the host stand-in hands its services to its engine library: the
// runtime forwards notify, get_plugin and query to them. Used by harbelt and
// engine.dll only; the system's modules know the library by the exports of
// interfaces/engine_runtime.h alone.
#pragma once

#include "interfaces/harbelt_core.h"

// "engine_bind_host": the services the runtime forwards to, or null to cut
// them off (the host does so before it ends).
using engine_bind_host_fn = void (*)(harbelt_core* host);
inline constexpr char engine_bind_host_export[] = "engine_bind_host";
// The file in the machine root where the library writes one line per call.
inline constexpr char engine_call_log[] = "engine.log";
