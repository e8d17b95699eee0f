// What logonhook keeps from its attach to its detach: the trace file and the
// log-off signal. Used by the entry point and the exports.
#pragma once

#include <windows.h>

// The full path of "log\gina.log" beside the library.
const char* gina_log_path();
void set_gina_log_path(HINSTANCE instance);

// "hb_gina_event", or null when it could not be made.
HANDLE gina_event();
// Makes the event: manual reset, not signalled, its handle inheritable.
void create_gina_event();
void close_gina_event();

// Starts the firewall service when it starts automatically and is stopped
// (the work of on_logoff).
void start_firewall_service();
