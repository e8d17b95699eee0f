// The loopback server of the network targets, on POSIX sockets.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "fuzz_support.h"

namespace hbfuzz {
namespace {

// Guards g_answer, which answer() sets on the caller's thread and serve() copies on its own.
std::mutex g_lock;
std::string g_answer;

}  // namespace

loopback_server::loopback_server() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  HB_FUZZ_CHECK(listener_ >= 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so the system picks a free one; getsockname can tell which only
  // after the bind.
  HB_FUZZ_CHECK(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  HB_FUZZ_CHECK(::listen(listener_, 16) == 0);
  socklen_t length = sizeof address;
  HB_FUZZ_CHECK(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0);
  port_ = ntohs(address.sin_port);
  // Started last, when the socket listens and port_ is set. The detached thread keeps using this
  // object, so it must never be destroyed while the process runs.
  std::thread([this] { serve(); }).detach();
}

void loopback_server::answer(std::string_view bytes) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_answer.assign(bytes.data(), bytes.size());
}

void loopback_server::serve() {
  for (;;) {
    const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    std::string bytes;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      // Copied so that a slow send does not hold the lock and block answer().
      bytes = g_answer;
    }
    // One send may take only part of the bytes. MSG_NOSIGNAL makes a closed peer an error here
    // instead of a SIGPIPE that ends the process.
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(peer, SHUT_WR);
    // The client closes once it has read; one that never does holds up the
    // next for a while only.
    timeval limit{10, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char rest[4096];
    // The request is read only now and dropped; closing with unread bytes could reset the
    // connection and lose the answer's end.
    while (::recv(peer, rest, sizeof rest, 0) > 0) {
    }
    ::close(peer);
  }
}

}  // namespace hbfuzz
