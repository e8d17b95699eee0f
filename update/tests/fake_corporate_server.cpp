// The test server of the corporate protocol over the host's sockets.
#include "fake_corporate_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "interfaces/corporate_update_protocol.h"

namespace cu = corporate_update;

namespace updtest {

namespace {

// recv may hand over fewer bytes than asked, so it is repeated until the length is met. False
// means the peer closed or the read failed, perhaps with part of the data stored; a length of 0
// succeeds at once, as an empty payload needs.
bool read_all(int fd, void* data, size_t length) {
  char* at = static_cast<char*>(data);
  while (length) {
    ssize_t n = ::recv(fd, at, length, 0);
    if (n <= 0) return false;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// MSG_NOSIGNAL keeps a client that has hung up from ending the test process with SIGPIPE. A failed
// send just returns.
void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string u32(uint32_t v) {
  uint8_t b[4];
  cu::put_u32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

}  // namespace

// 34 bytes: the server identity, sixteen fixed bytes A0 to AF, and the status with its low byte
// first, so 0x0102 goes out as 02 01.
std::string fake_corporate_server::greeting(uint16_t status) {
  std::string g(reinterpret_cast<const char*>(cu::server_identity), 16);
  for (int i = 0; i < 16; ++i) g += static_cast<char>(0xA0 + i);
  g += static_cast<char>(status & 0xFF);
  g += static_cast<char>(status >> 8);
  return g;
}

// The port is left 0, so the system picks a free one and getsockname tells which. The thread
// starts last because serve uses the listener and the script; a client may connect as soon as the
// constructor returns.
fake_corporate_server::fake_corporate_server(corporate_script script) : script_(std::move(script)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 1);
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The shutdown wakes an accept that still waits; the join comes before the close so that the
// thread never uses a closed descriptor. An accepted connection is not affected, so the client
// must have ended it or the join waits.
fake_corporate_server::~fake_corporate_server() {
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

// Waits for the serving thread to finish, so ask only after the client has connected and its
// connection is over.
std::vector<std::pair<uint32_t, std::string>> fake_corporate_server::calls() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard guard(lock_);
  return calls_;
}

void fake_corporate_server::serve() {
  int fd = ::accept(listener_, nullptr, nullptr);
  if (fd < 0) return;
  write_all(fd, script_.greeting.empty() ? greeting(cu::greeting::accepted) : script_.greeting);
  while (!script_.close_after_greeting) {
    uint8_t token[16], header[cu::call_header::size];
    if (!read_all(fd, token, 16) || !read_all(fd, header, sizeof header)) break;
    const uint32_t method = cu::get_u32(header + cu::call_header::method);
    std::string payload(cu::get_u32(header + cu::call_header::payload_length), '\0');
    if (!read_all(fd, payload.data(), payload.size())) break;
    {
      // Recorded before the reply is built, so a call answered with a fault is listed too.
      std::lock_guard guard(lock_);
      calls_.emplace_back(method, payload);
    }
    std::string reply;
    bool close_after = false;
    uint32_t announced = 0;
    if (method == cu::method_download) {
      const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
      const uint32_t position = cu::get_u32(p + cu::download_payload::position);
      // At or past the end of the file the chunk is empty and the next position equals the one
      // asked for, where substr would throw for a position past the end.
      std::string chunk = position < script_.file.size()
                              ? script_.file.substr(position, cu::download_payload::chunk)
                              : "";
      // Makes the chunk longer than the protocol's limit wherever the position is; the lengths
      // below still describe what is really sent.
      if (script_.fault == download_fault::long_chunk)
        chunk += std::string(cu::download_payload::chunk, 'x');
      std::string head(cu::download_reply::head_size, '\0');
      if (script_.fault != download_fault::wrong_kind)
        head.replace(cu::download_reply::kind, 16, reinterpret_cast<const char*>(cu::client_kind),
                     16);
      uint32_t next = position + static_cast<uint32_t>(chunk.size());
      if (script_.fault == download_fault::wrong_position) next = 0;
      head.replace(cu::download_reply::next_position, 4, u32(next));
      head.replace(cu::download_reply::chunk_length, 4, u32(static_cast<uint32_t>(chunk.size())));
      reply = head + chunk;
    }
    announced = static_cast<uint32_t>(reply.size());
    // A 50-byte reply is announced as 150 and the connection then closes, so the client runs out
    // of data in mid-reply.
    if (script_.fault == download_fault::short_reply && method == cu::method_download) {
      announced += 100;
      close_after = true;
    }
    if (script_.fault == download_fault::huge_length && method == cu::method_download) {
      announced = 0xFFFFFFFFu;
      reply.clear();
      close_after = true;
    }
    // The call's own token is echoed, then a zero, the announced length and the reply. Methods
    // other than download get length 0 and no body.
    write_all(fd,
              std::string(reinterpret_cast<char*>(token), 16) + u32(0) + u32(announced) + reply);
    if (close_after) break;
  }
  ::close(fd);
}

}  // namespace updtest
