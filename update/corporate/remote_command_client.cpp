// The corporate protocol's transport: connection with its greeting, calls
// and the graceful close.
#include "update/corporate/remote_command_client.h"

#include <cstring>
#include <new>

#include "base/trace_log.h"
#include "interfaces/corporate_update_protocol.h"
#include "update/settings/engine_settings.h"

namespace cu = corporate_update;

namespace {

constexpr const char* kLogName = "qupdate.log";
constexpr const char* kName = "remote_command_client";
constexpr DWORD kGreetingTime = 2000;

bool set_blocking(SOCKET s, bool blocking) {
  u_long non_blocking = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}

// Sends all of the bytes.
bool send_all(SOCKET s, const void* data, size_t length) {
  const char* at = static_cast<const char*>(data);
  while (length) {
    int sent = send(s, at, static_cast<int>(length), 0);
    if (sent <= 0) return false;
    at += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

// Receives exactly length bytes on a blocking socket (within its time-out).
bool receive_all(SOCKET s, void* data, size_t length) {
  char* at = static_cast<char*>(data);
  while (length) {
    int got = recv(s, at, static_cast<int>(length), 0);
    if (got <= 0) return false;
    at += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

// Waits until the socket has something to read (or its peer closed), at
// most ms milliseconds; false when the time passed.
bool wait_readable(SOCKET s, DWORD ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  const timeval wait = {static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
  return select(0, &readable, nullptr, nullptr, &wait) > 0;
}

}  // namespace

remote_command_client::remote_command_client() {
  WSADATA data;
  WSAStartup(0x0101, &data);
}

remote_command_client::~remote_command_client() {
  if (connected()) _graceful_close_socket();
  WSACleanup();
}

int remote_command_client::open_socket(bool first) {
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) return first ? 1 : 4;
  BOOL on = TRUE;
  if (first && setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                          sizeof on) != 0)
    return 2;
  const engine_settings& s = settings();
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(s.aus_port);
  std::memcpy(&address.sin_addr, s.aus_addr, 4);
  set_blocking(socket_, false);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
      SOCKET_ERROR) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      trace_log::write(kLogName, "[%s] connect_t::connect error:%8X", kName,
                       static_cast<unsigned>(error));
      return first ? 3 : 5;
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket_, &writable);
    FD_SET(socket_, &failed);
    const timeval wait = {static_cast<long>(timeout_seconds), 0};
    if (select(0, nullptr, &writable, &failed, &wait) <= 0 || !FD_ISSET(socket_, &writable)) {
      trace_log::write(kLogName, "[%s] connect_t::select timeout error:%8X", kName,
                       static_cast<unsigned>(WSAGetLastError()));
      return first ? 3 : 5;
    }
  }
  set_blocking(socket_, true);
  return 0;
}

int remote_command_client::take_greeting() {
  uint8_t greeting[cu::greeting::size];
  size_t got = 0;
  set_blocking(socket_, false);
  const DWORD start = GetTickCount();
  while (got < sizeof greeting) {
    int n = recv(socket_, reinterpret_cast<char*>(greeting) + got,
                 static_cast<int>(sizeof greeting - got), 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return 6;
    const DWORD spent = GetTickCount() - start;
    if (WSAGetLastError() != WSAEWOULDBLOCK || spent >= kGreetingTime) break;
    // Rather than sleeping between reads, wait for the next bytes.
    if (!wait_readable(socket_, kGreetingTime - spent)) break;
  }
  set_blocking(socket_, true);
  if (got >= 16 && std::memcmp(greeting, cu::server_identity, 16) != 0) return 7;
  if (got < sizeof greeting) return 8;
  if (cu::get_u16(greeting + cu::greeting::status) != cu::greeting::accepted) return 9;
  token_length_ = cu::token_length;
  std::memcpy(token_, greeting + cu::greeting::token, cu::token_length);
  return 0;
}

bool remote_command_client::connect() {
  if (connected()) _graceful_close_socket();
  int code = open_socket(true);
  if (code == 3) {
    // Once more, on a fresh socket.
    closesocket(socket_);
    code = open_socket(false);
  }
  if (code == 0) code = take_greeting();
  if (code == 0) {
    CoCreateGuid(&connection_id_);
    const DWORD receive = timeout_seconds * 1000;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receive),
               sizeof receive);
    trace_log::write(kLogName, "[%d] connection established", static_cast<int>(socket_));
    return true;
  }
  const int error = WSAGetLastError();
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  socket_ = INVALID_SOCKET;
  trace_log::write(kLogName, "[%s] fault to initialize %d/%08X", kName, code,
                   static_cast<unsigned>(error));
  return false;
}

int remote_command_client::receive_reply(uint32_t length, std::vector<uint8_t>* reply) {
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    return 9;
  }
  size_t got = 0;
  set_blocking(socket_, false);
  const DWORD start = GetTickCount();
  int code = 0;
  while (got < length) {
    int n = recv(socket_, reinterpret_cast<char*>(bytes.data()) + got,
                 static_cast<int>(length - got), 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    // A peer that closes early leaves what arrived.
    if (n == 0) break;
    const DWORD spent = GetTickCount() - start;
    if (WSAGetLastError() != WSAEWOULDBLOCK || spent >= timeout_seconds * 1000 ||
        !wait_readable(socket_, timeout_seconds * 1000 - spent)) {
      code = 10;
      break;
    }
  }
  set_blocking(socket_, true);
  bytes.resize(got);
  if (reply) *reply = std::move(bytes);
  return code;
}

int remote_command_client::invoke(const uint8_t (&service)[16], uint32_t method,
                                  const void* payload, uint32_t length,
                                  std::vector<uint8_t>* reply) {
  if (reply) reply->clear();
  int code = 0;
  uint8_t header[cu::call_header::size];
  std::memcpy(header + cu::call_header::service, service, 16);
  cu::put_u32(header + cu::call_header::version, call_version_);
  cu::put_u32(header + cu::call_header::method, method);
  cu::put_u32(header + cu::call_header::payload_length, length);
  uint8_t echoed[16];
  uint8_t head[cu::reply_head_size];
  if (length >= cu::max_payload)
    code = 1;
  else if (!connected())
    code = 2;
  else if (!send_all(socket_, token_, token_length_))
    code = 3;
  else if (!send_all(socket_, header, sizeof header))
    code = 4;
  else if (length && !send_all(socket_, payload, length))
    code = 5;
  else if (!receive_all(socket_, echoed, token_length_))
    code = 6;
  else if (std::memcmp(echoed, token_, token_length_) != 0)
    code = 7;
  else if (!receive_all(socket_, head, sizeof head))
    code = 8;
  if (code == 0) {
    const uint32_t reply_length = cu::get_u32(head + 4);
    // Nothing this protocol sends is longer: refused before any allocation.
    if (reply_length > cu::max_payload + cu::download_reply::head_size)
      code = 9;
    else if (reply_length)
      code = receive_reply(reply_length, reply);
  }
  if (code == 0) return static_cast<int>(cu::get_u32(head));
  trace_log::write(kLogName, "[%s] error during invoke: %d/%08X", kName, code,
                   static_cast<unsigned>(WSAGetLastError()));
  // A connection left mid-call is of no further use: closed, not leaked.
  if (connected()) closesocket(socket_);
  socket_ = INVALID_SOCKET;
  return -1;
}

void remote_command_client::_graceful_close_socket() {
  if (!connected()) return;
  set_blocking(socket_, false);
  if (shutdown(socket_, SD_SEND) != 0) {
    trace_log::write(
        kLogName,
        "[remote_command_client::_graceful_close_socket] remote_command_client::_hard_close_socket "
        "\t\t\t- error:%d/%08X",
        1, static_cast<unsigned>(GetLastError()));
  } else {
    char rest[32];
    while (recv(socket_, rest, sizeof rest, 0) > 0) {
    }
  }
  trace_log::write(kLogName, "[%d] terminated", static_cast<int>(socket_));
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
}
