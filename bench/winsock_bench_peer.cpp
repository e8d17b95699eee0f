// The sockets benchmark's loopback server and baseline client, over
// Linux's socket calls.
#include "winsock_bench_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

namespace wsbench {
namespace {

// A stream may hand over the 10,288-byte reply in pieces: after a first 4,000 bytes the next call
// asks for 6,288 at offset 4,000. A close before the count is reached gives false.
bool receive_exactly(int fd, char* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::recv(fd, buf + done, count - done, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool send_all(int fd, const char* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would by
    // default end the whole benchmark.
    ssize_t n = ::send(fd, buf + done, count - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void no_delay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void serve(int listening) {
  std::vector<char> request(kRequest), reply(kReply, 'r');
  for (;;) {
    int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    no_delay(fd);
    // Runs until the client closes or a call fails; a second client waits in the listen backlog
    // meanwhile.
    while (receive_exactly(fd, request.data(), kRequest) && send_all(fd, reply.data(), kReply)) {
    }
    ::close(fd);
  }
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

uint16_t server_port() {
  static uint16_t port = [] {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, which getsockname then writes back into the same
    // structure.
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return uint16_t{0};
    // The socket already listens here, so a client may connect before the thread reaches accept4.
    std::thread(serve, fd).detach();  // serves until the program ends
    return ntohs(a.sin_port);
  }();
  return port;
}

linux_client::linux_client() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  no_delay(fd_);
  sockaddr_in a = loopback(server_port());
  // A failed connect leaves -1, which makes every later exchange return false without touching a
  // socket.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

linux_client::~linux_client() {
  if (fd_ >= 0) ::close(fd_);
}

bool linux_client::exchange(const char* request, char* reply) {
  return fd_ >= 0 && send_all(fd_, request, kRequest) && receive_exactly(fd_, reply, kReply);
}

}  // namespace wsbench
