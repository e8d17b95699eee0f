// The sockets benchmark's loopback server and its baseline client, over
// Linux's own socket calls (apart from <winsock.h>, whose names clash).
#pragma once

#include <cstddef>
#include <cstdint>

namespace wsbench {

constexpr size_t kRequest = 328;   // a download call: token, header, payload
constexpr size_t kReply = 10288;   // token, status, length, a full chunk

// Starts the server on 127.0.0.1 (once); it answers every kRequest bytes
// with kReply bytes on each connection, one connection after another.
uint16_t server_port();

// The baseline client: a blocking Linux socket with TCP_NODELAY.
class linux_client {
 public:
  linux_client();
  ~linux_client();
  linux_client(const linux_client&) = delete;
  linux_client& operator=(const linux_client&) = delete;
  bool exchange(const char* request, char* reply);

 private:
  int fd_ = -1;
};

}  // namespace wsbench
