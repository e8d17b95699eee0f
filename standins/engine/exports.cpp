// engine.dll's exports: the runtime object, starting programs, and the host's binding of its
// services.
#include <string>

#include <windows.h>

#include "call_log.h"
#include "engine_binding.h"
#include "runtime.h"

namespace {

// Built on the first call and shared by GetRuntime and the binding exports, so what the host binds
// here is what callers of the runtime reach.
hb::host::host_runtime& runtime() {
  static hb::host::host_runtime the_runtime;
  return the_runtime;
}

}  // namespace

HB_EXPORT engine_runtime* GetRuntime() {
  return &runtime();
}

// Returns 1 when the program was started and 0 otherwise. A null record or program is recorded and
// answered 0 without trying.
HB_EXPORT int RunProcess(const process_start_record* record) {
  if (!record || !record->program) {
    hb::host::record("RunProcess null -> 0");
    return 0;
  }
  const bool ok = hb::host::start_program(record->program, record->command_line);
  // Recorded after the attempt, so that the line can carry its result.
  hb::host::record("RunProcess " + hb::host::quoted(record->program) + " " +
                   hb::host::quoted(record->command_line) + " -> " + (ok ? "1" : "0"));
  return ok ? 1 : 0;
}

HB_EXPORT void engine_bind_host(harbelt_core* host) {
  runtime().bind(host);
}

HB_EXPORT void engine_bind_event_list(engine_event_list_fn list, void* context) {
  runtime().bind_event_list(list, context);
}

HB_EXPORT void engine_set_excluded_addresses(const uint32_t* addresses, size_t count) {
  runtime().set_excluded(addresses, count);
}

HB_EXPORT void engine_set_verbose(int on) {
  // Any nonzero value turns printing on.
  hb::host::set_engine_verbose(on != 0);
}
