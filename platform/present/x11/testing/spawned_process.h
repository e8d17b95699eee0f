// Programs a test runs beside it on its private display (the X server, a
// window manager): started from PATH with their errors silenced, and ended
// by their pid with SIGTERM, awaited on a descriptor of the process with a
// deadline, then SIGKILL. Used by the presenter's test kit.
#pragma once

#include <string>
#include <vector>

namespace hbtest {

// Starts a program found on PATH with the arguments (the first is its
// name) and the environment (null: the test's own); unused_fd, when not -1,
// is closed in it. The pid, or -1 when it cannot be started.
int spawn_program(const std::vector<std::string>& args, char** environment = nullptr, int unused_fd = -1);

// A descriptor that becomes readable once the process ends (-1: none).
int process_descriptor(int pid);

// Ends a started program and reaps it.
void end_program(int pid);

}  // namespace hbtest
