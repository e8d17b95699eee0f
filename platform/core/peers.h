// Other processes of the machine as this process knows them. A peer's
// identity (its pid and start time) is read from /proc once and kept with a
// pidfd, so asking whether it still runs costs one poll, not a read of
// /proc. Used by the shared object table (holders, mutex owners) and by the
// window manager (window owners, endpoints).
#pragma once

#include <cstdint>

namespace hb {

// A process's start time (clock ticks after boot, as /proc gives it) and
// state letter; 0 when the process is gone.
uint64_t process_start_time(int32_t pid, char* state = nullptr);
// This process's start time (read once).
uint64_t own_start_time();
// Whether process pid, started at `started` (0: whichever process holds the
// pid), still runs. Zombies count as ended. A process this one cannot see
// (one of another pid namespace) counts as running while it holds its life
// file.
bool peer_alive(int32_t pid, uint64_t started);

// Life files. A pid and /proc name the processes of the caller's pid
// namespace only: a process of another namespace that shares the root looks
// ended, or like another process. So each process that takes part in the
// root's shared objects keeps a write lock on a file of its own in the
// runtime folder, named by its pid and start time as it sees them. The
// kernel lets the lock go when the process ends, and every process of the
// root can test it, whatever namespace it runs in.
//
// Makes this process's life file once (a forked child makes its own) and
// removes those of processes that ended.
void keep_life_file();
// Whether process (pid, started), as it names itself, holds its life file.
bool life_file_held(int32_t pid, uint64_t started);
// Whether a process that names itself pid, other than the one started at
// `except` (0: none), holds a life file: one of another namespace.
bool other_life_held(int32_t pid, uint64_t except);

}  // namespace hb
