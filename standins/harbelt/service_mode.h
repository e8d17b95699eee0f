// harbelt's service mode: the firewall service as the service control
// manager starts it ("harbelt /service"). Used by harbelt's main.
#pragma once

// A test that made this semaphore learns of each line the service traces.
inline constexpr char service_traced_semaphore[] = "harbelt_service_traced";

// Runs headless until the service is stopped (SIGTERM), tracing each change
// of "hb_gina_event" in "harbelt.log"; the exit code.
int run_service();
