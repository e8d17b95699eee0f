// Writing and reading the frames between processes, and the tokens of links.
#include "window/ipc_frames.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace hb::win {

bool send_frame(int fd, const frame& f, int with_fd, bool dont_wait) {
  iovec part{const_cast<frame*>(&f), sizeof f};
  msghdr m{};
  m.msg_iov = &part;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  if (with_fd >= 0) {
    std::memset(control, 0, sizeof control);
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &with_fd, sizeof(int));
  }
  const int how = MSG_NOSIGNAL | (dont_wait ? MSG_DONTWAIT : 0);
  for (;;) {
    ssize_t n = with_fd >= 0 ? ::sendmsg(fd, &m, how) : ::send(fd, &f, sizeof f, how);
    if (n == static_cast<ssize_t>(sizeof f)) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !dont_wait) {
      // A socket made non-blocking by its owner: wait for room.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
      continue;
    }
    return false;  // records are written whole or not at all
  }
}

int recv_frame(int fd, frame* f, bool dont_wait, int* got_fd) {
  const int how = (dont_wait ? MSG_DONTWAIT : 0) | MSG_CMSG_CLOEXEC;
  for (;;) {
    ssize_t n;
    int fd_in = -1;
    if (got_fd) {
      iovec part{f, sizeof *f};
      alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
      msghdr m{};
      m.msg_iov = &part;
      m.msg_iovlen = 1;
      m.msg_control = control;
      m.msg_controllen = sizeof control;
      n = ::recvmsg(fd, &m, how);
      // One descriptor is taken; any more are no part of our frames.
      for (cmsghdr* c = n >= 0 ? CMSG_FIRSTHDR(&m) : nullptr; c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
          int d;
          std::memcpy(&d, CMSG_DATA(c) + i * sizeof(int), sizeof d);
          if (fd_in < 0) fd_in = d;
          else ::close(d);
        }
      }
    } else {
      n = ::recv(fd, f, sizeof *f, how);
    }
    if (n == static_cast<ssize_t>(sizeof *f)) {
      if (got_fd) *got_fd = fd_in;
      return 1;
    }
    if (fd_in >= 0) ::close(fd_in);
    if (n > 0) continue;  // a record of another size is no frame of ours
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;
  }
}

bool is_inbox_socket(int fd) {
  int domain = 0, type = 0;
  socklen_t len = sizeof domain;
  if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_UNIX) return false;
  len = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_SEQPACKET;
}

uint64_t random_token() {
  uint64_t t = 0;
  if (::getrandom(&t, sizeof t, 0) == static_cast<ssize_t>(sizeof t) && t) return t;
  // No random source: still unlike any other, though guessable.
  static std::atomic<uint64_t> n{0};
  const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (now * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(::getpid()) << 32) ^ ++n;
}

uint64_t process_token() {
  static const uint64_t token = random_token();
  return token;
}

}  // namespace hb::win
