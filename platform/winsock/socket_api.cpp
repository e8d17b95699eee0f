// Windows Sockets' socket calls: the platform's records and handles checked
// and turned into the operations of the layer's socket object.
#include <cstring>

#include <winsock.h>

#include "core/last_error.h"
#include "winsock/socket_object.h"

namespace hb::ws {
namespace {

constexpr int kFailed = SOCKET_ERROR;

std::shared_ptr<socket_object> started_socket_of(SOCKET s) { return socket_of(static_cast<uintptr_t>(s)); }

// A BOOL option as callers pass it: a byte or a whole int.
bool flag_value(const char* optval, int optlen) {
  if (optlen >= static_cast<int>(sizeof(int))) {
    int v;
    std::memcpy(&v, optval, sizeof v);
    return v != 0;
  }
  return optval[0] != 0;
}

int set_socket_level(socket_object& s, int optname, const char* optval, int optlen) {
  switch (optname) {
    case SO_RCVTIMEO:
    case SO_SNDTIMEO: {
      if (optlen < static_cast<int>(sizeof(DWORD))) return fail(WSAEFAULT, kFailed);
      DWORD ms;
      std::memcpy(&ms, optval, sizeof ms);
      (optname == SO_RCVTIMEO ? s.receive_timeout_ms : s.send_timeout_ms) = ms;
      return 0;
    }
    case SO_REUSEADDR: return set_flag(s, flag_option::reuse_address, flag_value(optval, optlen));
    default: return fail(WSAENOPROTOOPT, kFailed);
  }
}

int put_int(char* optval, int* optlen, int value) {
  if (*optlen < static_cast<int>(sizeof(int))) return fail(WSAEFAULT, kFailed);
  std::memcpy(optval, &value, sizeof value);
  *optlen = sizeof value;
  return 0;
}

int get_option(socket_object& s, int level, int optname, char* optval, int* optlen) {
  bool on = false;
  if (level == IPPROTO_TCP) {
    if (optname != TCP_NODELAY) return fail(WSAENOPROTOOPT, kFailed);
    if (get_flag(s, flag_option::no_delay, on) != 0) return kFailed;
    return put_int(optval, optlen, on ? 1 : 0);
  }
  if (level != SOL_SOCKET) return fail(WSAEINVAL, kFailed);
  switch (optname) {
    case SO_RCVTIMEO: return put_int(optval, optlen, static_cast<int>(s.receive_timeout_ms.load()));
    case SO_SNDTIMEO: return put_int(optval, optlen, static_cast<int>(s.send_timeout_ms.load()));
    case SO_TYPE: return put_int(optval, optlen, SOCK_STREAM);
    case SO_REUSEADDR:
      if (get_flag(s, flag_option::reuse_address, on) != 0) return kFailed;
      return put_int(optval, optlen, on ? 1 : 0);
    case SO_ERROR: {
      if (*optlen < static_cast<int>(sizeof(int))) return fail(WSAEFAULT, kFailed);
      settle(s);
      int error = 0;
      if (take_pending_error(s, error) != 0) return kFailed;
      return put_int(optval, optlen, error);
    }
    default: return fail(WSAENOPROTOOPT, kFailed);
  }
}

}  // namespace

std::shared_ptr<socket_object> socket_of(uintptr_t s) {
  if (!started()) return fail(WSANOTINITIALISED, std::shared_ptr<socket_object>());
  // Only the handle table's sockets: a made-up value never reaches a
  // descriptor of the process.
  auto object = handle_get_as<socket_object>(reinterpret_cast<HANDLE>(s));
  if (!object || object->closed) return fail(WSAENOTSOCK, std::shared_ptr<socket_object>());
  return object;
}

}  // namespace hb::ws

using namespace hb;

SOCKET WINAPI socket(int af, int type, int protocol) {
  if (!ws::started()) return fail(WSANOTINITIALISED, INVALID_SOCKET);
  if (af != AF_INET) return fail(WSAEAFNOSUPPORT, INVALID_SOCKET);
  if (type != SOCK_STREAM) return fail(WSAESOCKTNOSUPPORT, INVALID_SOCKET);
  if (protocol != 0 && protocol != IPPROTO_TCP) return fail(WSAEPROTONOSUPPORT, INVALID_SOCKET);
  auto object = ws::open_tcp();
  if (!object) return INVALID_SOCKET;
  HANDLE h = handle_add(object);
  if (!h) return fail(WSAEMFILE, INVALID_SOCKET);
  return reinterpret_cast<SOCKET>(h);
}

int WINAPI closesocket(SOCKET s) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  object->closed = true;
  handle_remove(reinterpret_cast<HANDLE>(s));
  // A call asleep on it ends; the descriptor closes with its last user.
  ws::wake_all_waits();
  return 0;
}

int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (!optval || optlen <= 0) return fail(WSAEFAULT, ws::kFailed);
  if (level == IPPROTO_TCP) {
    if (optname != TCP_NODELAY) return fail(WSAENOPROTOOPT, ws::kFailed);
    return ws::set_flag(*object, ws::flag_option::no_delay, ws::flag_value(optval, optlen));
  }
  if (level != SOL_SOCKET) return fail(WSAEINVAL, ws::kFailed);
  return ws::set_socket_level(*object, optname, optval, optlen);
}

int WINAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (!optval || !optlen) return fail(WSAEFAULT, ws::kFailed);
  return ws::get_option(*object, level, optname, optval, optlen);
}

int WINAPI ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (!argp) return fail(WSAEFAULT, ws::kFailed);
  // The commands' values have the sign bit of a 32-bit long set.
  switch (static_cast<uint32_t>(cmd)) {
    case static_cast<uint32_t>(FIONBIO): object->non_blocking = *argp != 0; return 0;
    case static_cast<uint32_t>(FIONREAD): {
      uint32_t count = 0;
      if (ws::bytes_ready(*object, count) != 0) return ws::kFailed;
      *argp = count;
      return 0;
    }
    default: return fail(WSAEINVAL, ws::kFailed);
  }
}

int WINAPI connect(SOCKET s, const struct sockaddr* name, int namelen) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) return fail(WSAEFAULT, ws::kFailed);
  sockaddr_in to;
  std::memcpy(&to, name, sizeof to);
  if (to.sin_family != AF_INET) return fail(WSAEAFNOSUPPORT, ws::kFailed);
  if (to.sin_addr.s_addr == INADDR_ANY || to.sin_port == 0) return fail(WSAEADDRNOTAVAIL, ws::kFailed);
  return ws::connect_to(*object, to.sin_addr.s_addr, to.sin_port);
}

int WINAPI send(SOCKET s, const char* buf, int len, int flags) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (len < 0 || (len > 0 && !buf)) return fail(WSAEFAULT, ws::kFailed);
  if (flags != 0) return fail(WSAEOPNOTSUPP, ws::kFailed);
  return ws::send_bytes(*object, buf, len);
}

int WINAPI recv(SOCKET s, char* buf, int len, int flags) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (len < 0 || (len > 0 && !buf)) return fail(WSAEFAULT, ws::kFailed);
  if (flags & ~MSG_PEEK) return fail(WSAEOPNOTSUPP, ws::kFailed);
  return ws::receive_bytes(*object, buf, len, (flags & MSG_PEEK) != 0);
}

int WINAPI shutdown(SOCKET s, int how) {
  auto object = ws::started_socket_of(s);
  if (!object) return ws::kFailed;
  if (how < SD_RECEIVE || how > SD_BOTH) return fail(WSAEINVAL, ws::kFailed);
  return ws::shut(*object, how);
}
