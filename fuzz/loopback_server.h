// A TCP server on the loopback for targets whose input is what a peer sends:
// each connection it accepts gets the bytes set last, then the end of its
// data, and is read until the client closes it. It runs on a thread of its
// own for the process's life.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hbfuzz {

class loopback_server {
 public:
  // Listens on 127.0.0.1 at a port of the system's choice.
  loopback_server();
  loopback_server(const loopback_server&) = delete;
  loopback_server& operator=(const loopback_server&) = delete;
  uint16_t port() const { return port_; }
  // What the next connection is sent.
  void answer(std::string_view bytes);

 private:
  void serve();
  int listener_ = -1;
  uint16_t port_ = 0;
};

}  // namespace hbfuzz
