// harbelt --watch: a log viewer's end of the engine's change notices, for
// people to see them reach another process. Used by main.cpp.
#pragma once

#include <cstdint>

// Registers for the changes of the host's connection log through the
// running host's notify window and prints every notice it receives, until
// Ctrl-C or SIGTERM (HbQuitOnSignals), until the host is gone, or after
// count notices (0: no limit). 0 when it could register, 1 when no engine
// serves.
int run_log_watch(uint32_t count);
