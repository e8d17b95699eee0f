// The layer's socket object behind a SOCKET handle and the operations on
// its descriptor. Neutral ground: both the files that speak the platform's
// records (<winsock.h>) and those that speak Linux's (<sys/socket.h>)
// include it, so it names neither's types.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/handles.h"

namespace hb::ws {

enum class link_state { fresh, connecting, connected, failed };

// One TCP socket. The descriptor is always non-blocking underneath; the
// layer waits for a blocking caller, so that its time-outs follow the
// layer's clock and a close wakes it.
class socket_object final : public kobject {
 public:
  explicit socket_object(int descriptor) : fd(descriptor) {}
  ~socket_object() override;  // closes the descriptor
  socket_object(const socket_object&) = delete;
  socket_object& operator=(const socket_object&) = delete;

  const int fd;
  std::atomic<bool> non_blocking{false};
  std::atomic<link_state> state{link_state::fresh};
  std::atomic<bool> receive_shut{false};
  std::atomic<bool> send_shut{false};
  std::atomic<bool> closed{false};
  std::atomic<uint32_t> receive_timeout_ms{0};  // 0: none
  std::atomic<uint32_t> send_timeout_ms{0};
  // An outcome of a non-blocking connect that Linux gave at once, kept for
  // SO_ERROR (a Windows Sockets number).
  std::atomic<int> held_error{0};
};

// True after WSAStartup and before its last WSACleanup.
bool started();

// The socket a SOCKET names, or null with WSANOTINITIALISED or WSAENOTSOCK
// set.
std::shared_ptr<socket_object> socket_of(uintptr_t s);

// --- Waiting (socket_wait.cpp) ---

constexpr uint64_t kNoDeadline = UINT64_MAX;
// The layer clock's time timeout_ms from now (0: no deadline).
uint64_t deadline_after(uint32_t timeout_ms);

enum class wait_end { ready, timed_out, interrupted };
// Sleeps until one of fds reports an event, the deadline passes on the
// layer's clock, or the socket closed (when given) is closed.
wait_end wait_for(pollfd* fds, size_t count, uint64_t deadline, const socket_object* closed);
// Wakes every sleeping socket call so that it looks at its sockets again.
void wake_all_waits();
uint32_t waits_asleep();

// --- The descriptor's side (os_socket.cpp); each returns -1 on failure
// with the last error set to a Windows Sockets number ---

// A new socket object for a TCP/IPv4 socket, or null.
std::shared_ptr<socket_object> open_tcp();
int connect_to(socket_object& s, uint32_t address_net, uint16_t port_net);
int send_bytes(socket_object& s, const char* buf, int len);
int receive_bytes(socket_object& s, char* buf, int len, bool peek);
int shut(socket_object& s, int how);
// A non-blocking connect in progress becomes connected or failed once the
// descriptor says so (without consuming its pending error).
void settle(socket_object& s);
// How the descriptor's poll events read for a connecting socket.
void settle_from(socket_object& s, short revents);

enum class flag_option { no_delay, reuse_address };
int set_flag(socket_object& s, flag_option which, bool on);
int get_flag(socket_object& s, flag_option which, bool& on);
// The pending error as a Windows Sockets number (0 for none), cleared.
int take_pending_error(socket_object& s, int& error);
int bytes_ready(socket_object& s, uint32_t& count);

// A Linux errno as a Windows Sockets number.
int wsa_error_from_errno(int err);

}  // namespace hb::ws
