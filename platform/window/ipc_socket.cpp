// The endpoints' addresses in the runtime folder and connections to them.
#include "window/ipc_socket.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/root.h"

namespace hb::win {

bool endpoint_address(int32_t pid, sockaddr_un* addr, socklen_t* len, uint64_t started) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::string path = runtime_dir() + "/w" + std::to_string(pid);
  if (started) path += "-" + std::to_string(started);
  path += ".sock";
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

bool same_user(int fd, int32_t* peer_pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (peer_pid) *peer_pid = cred.pid;
  return cred.uid == ::geteuid();
}

int connect_to_process(int32_t pid, int timeout_ms) {
  sockaddr_un addr;
  socklen_t len;
  if (!endpoint_address(pid, &addr, &len)) return -1;
  // Frames travel as records of a sequenced-packet socket: each send is one
  // whole frame and each receive takes one.
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (timeout_ms <= 0 ? SOCK_NONBLOCK : 0), 0);
  if (fd < 0) return -1;
  // A full backlog is waited for timeout_ms at most: the socket's send
  // time-out bounds a connect's wait; with none, it is not waited for.
  if (timeout_ms > 0) {
    const timeval limit{timeout_ms / 1000, static_cast<suseconds_t>(timeout_ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || !same_user(fd)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (timeout_ms <= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace hb::win
