// Writing and reading the frames on connections between processes, and
// the tokens of links.
#include "window/ipc_frames.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace hb::win {

// Sends and receives fixed-size frames over sockets, with optional file descriptors riding along,
// and makes the random numbers that serve as tokens. Sending and receiving share one result code:
// 1 for a whole frame moved, 0 when the socket is full or empty for now, -1 when the connection
// failed or ended. Received descriptors pass through a local holder first, so that each one ends
// up either with the caller or closed.
int send_frame(int fd, const frame& f, const frame_fds* with, int wait_ms) {
  iovec part{const_cast<frame*>(&f), sizeof f};
  msghdr m{};
  m.msg_iov = &part;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(kFrameFds * sizeof(int))];
  int count = 0;
  if (with)
    for (int d : with->fd)
      if (d >= 0) ++count;
  if (count) {
    std::memset(control, 0, sizeof control);
    m.msg_control = control;
    m.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(count * sizeof(int));
    int at = 0;
    for (int d : with->fd)
      if (d >= 0) std::memcpy(CMSG_DATA(c) + sizeof(int) * at++, &d, sizeof d);
  }
  // The deadline is fixed once, so polls that wake without room do not extend it: with wait_ms 50
  // and a wake after 30, 20 remain. With wait_ms 0 a full socket returns 0 at once.
  std::chrono::steady_clock::time_point deadline{};  // set at the first full socket
  for (;;) {
    // A peer that has closed gives an error here instead of a SIGPIPE that would end the process.
    const int how = MSG_NOSIGNAL | MSG_DONTWAIT;
    ssize_t n = count ? ::sendmsg(fd, &m, how) : ::send(fd, &f, sizeof f, how);
    if (n == static_cast<ssize_t>(sizeof f)) return 1;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Room is waited for no longer than the caller allows.
      if (deadline == std::chrono::steady_clock::time_point{})
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
      continue;
    }
    return -1;  // records are written whole or not at all
  }
}

// Each slot goes back to -1 as it is closed, so a second call closes nothing twice.
void frame_fds::close_all() {
  for (int& d : fd)
    if (d >= 0) ::close(std::exchange(d, -1));
}

void take_passed_fds(msghdr& m, frame_fds* into) {
  int at = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int d;
      std::memcpy(&d, CMSG_DATA(c) + i * sizeof(int), sizeof d);
      // Descriptors beyond the slots, or all of them when into is null, are closed here, since the
      // kernel has already installed them in this process.
      if (into && at < kFrameFds) into->fd[at++] = d;
      else ::close(d);
    }
  }
}

int recv_frame(int fd, frame* f, bool dont_wait, frame_fds* got) {
  const int how = (dont_wait ? MSG_DONTWAIT : 0) | MSG_CMSG_CLOEXEC;
  for (;;) {
    iovec part{f, sizeof *f};
    alignas(cmsghdr) char control[CMSG_SPACE((kFrameFds + 1) * sizeof(int))];
    // Built anew each round, because recvmsg overwrites the control length and flags.
    msghdr m{};
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &m, how);
    frame_fds passed;
    if (n >= 0) take_passed_fds(m, &passed);
    if (n == static_cast<ssize_t>(sizeof *f) && !(m.msg_flags & MSG_TRUNC)) {
      // The caller now owns the descriptors and must close them.
      if (got) *got = passed;
      else passed.close_all();
      return 1;
    }
    passed.close_all();
    if (n > 0) continue;  // a record of another size is no frame of ours
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // Also reached when n is 0, the peer's orderly end.
    return -1;
  }
}

uint64_t random_token() {
  uint64_t t = 0;
  if (::getrandom(&t, sizeof t, 0) == static_cast<ssize_t>(sizeof t) && t) return t;
  // No random source: still unlike any other, though guessable.
  static std::atomic<uint64_t> n{0};
  const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter keeps two calls within one clock tick apart.
  return (now * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(::getpid()) << 32) ^ ++n;
}

uint64_t process_token() {
  // Drawn at the first call, then the same for the life of the process.
  static const uint64_t token = random_token();
  return token;
}

}  // namespace hb::win
