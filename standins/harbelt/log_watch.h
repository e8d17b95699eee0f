// harbelt --watch: a log viewer's end of the engine's change notices, for
// people to see them reach another process. Used by main.cpp.
#pragma once

#include <cstdint>

#include <windows.h>

// Registers for the changes of the host's connection log through the
// running host's notify window and prints every notice it receives, until
// Ctrl-C or SIGTERM (HbQuitOnSignals), until the host is gone, or after
// count notices (0: no limit); the close- and open-logs messages that the
// engine forwards to views are printed too. 0 when it could register, 1 when no engine
// serves.
int run_log_watch(uint32_t count);

// The number of a host message the engine publishes in the named section
// (engine_commands.h: published_names); 0 when no engine publishes it.
UINT published_message(const char* name);
