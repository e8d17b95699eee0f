// A TCP peer on 127.0.0.1 for the socket tests, written with Linux's own
// socket calls (so it cannot share a file with <winsock.h>): it listens,
// accepts, sends, receives and closes as each test needs.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace peer {

// One accepted connection.
class connection {
 public:
  explicit connection(int fd) : fd_(fd) {}
  connection(connection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;
  ~connection();

  void send_all(const std::string& bytes);
  std::string receive_exactly(size_t count);
  std::string receive_to_end();  // until the client closes its side
  void close();                   // orderly: FIN
  void reset();                   // abortive: RST
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A listening socket on 127.0.0.1 at a port the system picks.
class listener {
 public:
  listener();
  ~listener();
  listener(const listener&) = delete;
  listener& operator=(const listener&) = delete;

  uint16_t port() const { return port_; }  // host order
  connection accept();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening,
// and kept so while the object lives.
class refusing_port {
 public:
  refusing_port();
  ~refusing_port();
  refusing_port(const refusing_port&) = delete;
  refusing_port& operator=(const refusing_port&) = delete;
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The socket descriptors the process holds, and whether one is closed when
// the process starts a program.
std::set<int> socket_descriptors();
bool closed_on_exec(int fd);

}  // namespace peer
