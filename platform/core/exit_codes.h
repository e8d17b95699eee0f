// Exit codes wider than the 8 bits a POSIX exit status carries: a process
// of the root that ends with such a code leaves it in the root's runtime
// folder, where the processes that wait for it read it.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "win/types.h"

namespace hb {

// When the kernel started a process (its identity beside the pid, which is
// reused); 0 when unknown.
uint64_t process_start_time(pid_t pid);
// Leaves this process's exit code for its waiters when it does not fit in
// 8 bits; called on every way out of the process.
void record_exit_code(DWORD code);
// The whole exit code of a process that ended with the 8-bit status given
// (that status when nothing fitting was left). Records stay for every
// waiter; the next process to leave one sweeps those of processes long gone.
// Without a status (another parent's child), any record, else 0.
DWORD recorded_exit_code(pid_t pid, uint64_t start_time, DWORD status, bool status_known = true);
// Records the code main returns or exit is given (set up at attach).
void record_exit_codes_at_exit();

}  // namespace hb
