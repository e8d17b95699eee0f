// Where a process of the root listens for its peers, and connecting to it.
// Used by ipc.cpp and ipc_send.cpp.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>

namespace hb::win {

// The address of that process's endpoint in the runtime folder; false when
// it does not fit. Peers find a process by its pid alone; `started` (its
// start time) names the endpoint of a process whose pid a live process of
// another pid namespace listens by already.
bool endpoint_address(int32_t pid, sockaddr_un* addr, socklen_t* len, uint64_t started = 0);
// Whether the peer of a connected socket runs as this process's user; its
// process as the kernel recorded it when it connected.
bool same_user(int fd, int32_t* peer_pid = nullptr);
// A connection to that process's endpoint, its peer checked; -1 when there
// is none, or when its listener's backlog stayed full for timeout_ms (a
// process that does not take connections; errno EAGAIN then).
int connect_to_process(int32_t pid, int timeout_ms);

}  // namespace hb::win
