// The socket tests' loopback peer, over Linux's own socket calls.
#include "loopback_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "hb_test.h"

namespace peer {
namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Binding to port 0 lets the system pick a free port, and getsockname reads the choice back into
// port in host order. The socket does not listen yet: listener adds that step, while refusing_port
// leaves it out so that connects are refused.
int bound_socket(uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in a = loopback(0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
  socklen_t size = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

connection::~connection() { close(); }

void connection::send_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A send may take only part of the bytes, so each round resumes at done. MSG_NOSIGNAL turns a
    // send to a closed client into an error, thrown below, where SIGPIPE would end the test
    // process.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("peer send");
    done += static_cast<size_t>(n);
  }
}

std::string connection::receive_exactly(size_t count) {
  std::string out(count, '\0');
  size_t done = 0;
  while (done < count) {
    const long n = hbtest::read_within(fd_, out.data() + done, count - done);
    // TCP keeps no message boundaries, so the pieces are gathered until count is reached. A result
    // of 0 or less stops early, and the caller gets a shorter string instead of an exception.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return out;
}

std::string connection::receive_to_end() {
  std::string out;
  char buf[4096];
  long n;
  while ((n = hbtest::read_within(fd_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

void connection::close() {
  if (fd_ >= 0) ::close(fd_);
  // With -1 here a later close does nothing, so the destructor can follow a test's own close or
  // reset.
  fd_ = -1;
}

void connection::reset() {
  // Lingering switched on with a time of zero makes the close drop the connection with a reset, so
  // it has to be set first.
  linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close();
}

listener::listener() {
  fd_ = bound_socket(port_);
  if (::listen(fd_, 16) != 0) throw std::runtime_error("listen");
}

listener::~listener() { ::close(fd_); }

connection listener::accept() {
  if (!hbtest::readable_within(fd_)) throw std::runtime_error("no connection came within the test's wait");
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) throw std::runtime_error("accept");
  return connection(fd);
}

refusing_port::refusing_port() { fd_ = bound_socket(port_); }
refusing_port::~refusing_port() { ::close(fd_); }

std::set<int> socket_descriptors() {
  std::set<int> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    // A socket's link reads like "socket:[1234]", and the entry's own name is the descriptor
    // number. Entries whose link cannot be read are skipped.
    if (!ec && target.rfind("socket:", 0) == 0) out.insert(std::atoi(e.path().filename().c_str()));
  }
  return out;
}

bool closed_on_exec(int fd) {
  int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && (flags & FD_CLOEXEC);
}

}  // namespace peer
