// The descriptor's side of the layer's sockets: Linux's calls, their errors
// as Windows Sockets numbers, and the waits of blocking callers.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <windows.h>

#include "core/last_error.h"
#include "winsock/socket_object.h"

namespace hb::ws {
namespace {

template <class R>
R fail_wsa(int error, R result) {
  set_last_error(static_cast<DWORD>(error));
  return result;
}

int fail_errno_wsa() { return fail_wsa(wsa_error_from_errno(errno), -1); }

bool would_block(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Blocking callers wait here; false (with the error set) when they must not
// go on.
bool wait_ready(socket_object& s, short events, uint64_t deadline) {
  pollfd p{s.fd, events, 0};
  switch (wait_for(&p, 1, deadline, &s)) {
    case wait_end::ready: return true;
    case wait_end::timed_out: return fail_wsa(WSAETIMEDOUT, false);
    case wait_end::interrupted: return fail_wsa(WSAEINTR, false);
  }
  return false;
}

int send_error(const socket_object& s, int err) {
  if (err == EPIPE) return s.send_shut ? WSAESHUTDOWN : WSAECONNRESET;
  return wsa_error_from_errno(err);
}

}  // namespace

socket_object::~socket_object() {
  if (fd >= 0) ::close(fd);
}

int wsa_error_from_errno(int err) {
  switch (err) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAENETDOWN;
  }
}

std::shared_ptr<socket_object> open_tcp() {
  // Never inherited by programs the process starts.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return fail_wsa(wsa_error_from_errno(errno), std::shared_ptr<socket_object>());
  return std::make_shared<socket_object>(fd);
}

void settle_from(socket_object& s, short revents) {
  if (s.state != link_state::connecting) return;
  if (revents & (POLLERR | POLLHUP))
    s.state = link_state::failed;
  else if (revents & POLLOUT)
    s.state = link_state::connected;
}

void settle(socket_object& s) {
  if (s.state != link_state::connecting) return;
  pollfd p{s.fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) > 0) settle_from(s, p.revents);
}

int connect_to(socket_object& s, uint32_t address_net, uint16_t port_net) {
  settle(s);
  switch (s.state.load()) {
    case link_state::connecting: return fail_wsa(WSAEALREADY, -1);
    case link_state::connected: return fail_wsa(WSAEISCONN, -1);
    default: break;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = port_net;
  to.sin_addr.s_addr = address_net;
  if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    s.state = link_state::connected;
    return s.non_blocking ? fail_wsa(WSAEWOULDBLOCK, -1) : 0;
  }
  if (errno != EINPROGRESS) {
    s.state = link_state::failed;
    if (!s.non_blocking) return fail_errno_wsa();
    // A non-blocking connect always answers "would block"; select and
    // SO_ERROR then tell how it ended.
    s.held_error = wsa_error_from_errno(errno);
    return fail_wsa(WSAEWOULDBLOCK, -1);
  }
  s.state = link_state::connecting;
  if (s.non_blocking) return fail_wsa(WSAEWOULDBLOCK, -1);
  if (!wait_ready(s, POLLOUT, kNoDeadline)) return -1;
  int error = 0;
  if (take_pending_error(s, error) != 0) return -1;
  s.state = error ? link_state::failed : link_state::connected;
  return error ? fail_wsa(error, -1) : 0;
}

int send_bytes(socket_object& s, const char* buf, int len) {
  if (s.send_shut) return fail_wsa(WSAESHUTDOWN, -1);
  settle(s);
  if (s.state != link_state::connected) return fail_wsa(WSAENOTCONN, -1);
  uint64_t deadline = deadline_after(s.send_timeout_ms);
  int sent = 0;
  // A blocking send gives all of buf; a non-blocking one what fits now.
  for (;;) {
    ssize_t n = ::send(s.fd, buf + sent, static_cast<size_t>(len - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<int>(n);
      if (sent == len || s.non_blocking) return sent;
      continue;
    }
    if (errno == EINTR) continue;
    if (!would_block(errno)) return fail_wsa(send_error(s, errno), -1);
    if (s.non_blocking) return sent > 0 ? sent : fail_wsa(WSAEWOULDBLOCK, -1);
    if (!wait_ready(s, POLLOUT, deadline)) return -1;
  }
}

int receive_bytes(socket_object& s, char* buf, int len, bool peek) {
  if (s.receive_shut) return fail_wsa(WSAESHUTDOWN, -1);
  settle(s);
  if (s.state != link_state::connected) return fail_wsa(WSAENOTCONN, -1);
  uint64_t deadline = deadline_after(s.receive_timeout_ms);
  int flags = MSG_DONTWAIT | (peek ? MSG_PEEK : 0);
  for (;;) {
    ssize_t n = ::recv(s.fd, buf, static_cast<size_t>(len), flags);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (!would_block(errno)) return fail_errno_wsa();
    if (s.non_blocking) return fail_wsa(WSAEWOULDBLOCK, -1);
    if (!wait_ready(s, POLLIN, deadline)) return -1;
  }
}

int shut(socket_object& s, int how) {
  static const int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
  settle(s);
  if (s.state != link_state::connected) return fail_wsa(WSAENOTCONN, -1);
  if (::shutdown(s.fd, kHow[how]) != 0) return fail_errno_wsa();
  if (how != 1) s.receive_shut = true;
  if (how != 0) s.send_shut = true;
  return 0;
}

int set_flag(socket_object& s, flag_option which, bool on) {
  int value = on ? 1 : 0;
  int rc = which == flag_option::no_delay ? ::setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value)
                                          : ::setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
  return rc == 0 ? 0 : fail_errno_wsa();
}

int get_flag(socket_object& s, flag_option which, bool& on) {
  int value = 0;
  socklen_t size = sizeof value;
  int rc = which == flag_option::no_delay ? ::getsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &value, &size)
                                          : ::getsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &value, &size);
  if (rc != 0) return fail_errno_wsa();
  on = value != 0;
  return 0;
}

int take_pending_error(socket_object& s, int& error) {
  if ((error = s.held_error.exchange(0)) != 0) return 0;
  int value = 0;
  socklen_t size = sizeof value;
  if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &value, &size) != 0) return fail_errno_wsa();
  error = value ? wsa_error_from_errno(value) : 0;
  return 0;
}

int bytes_ready(socket_object& s, uint32_t& count) {
  int value = 0;
  if (::ioctl(s.fd, FIONREAD, &value) != 0) return fail_errno_wsa();
  count = value > 0 ? static_cast<uint32_t>(value) : 0;
  return 0;
}

}  // namespace hb::ws
