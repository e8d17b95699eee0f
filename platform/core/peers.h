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
// pid), still runs. Zombies count as ended.
bool peer_alive(int32_t pid, uint64_t started);

}  // namespace hb
