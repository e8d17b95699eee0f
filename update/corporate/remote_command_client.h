// The transport of the corporate update protocol: a TCP connection that the
// server opens with a greeting, and one call that sends the session token,
// a header and a payload and takes back a status and a reply. The update
// client (update_client) builds the update service's calls on it.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <winsock.h>

class remote_command_client {
 public:
  remote_command_client();
  virtual ~remote_command_client();

  // Connects to the corporate server of the settings and takes its
  // greeting; true when a session may begin. Every failure is traced with
  // its code and leaves no socket.
  bool connect();
  // One call: the reply's status, or -1 after a transport failure (the
  // socket is then forgotten). The reply's bytes that arrived go to reply.
  int invoke(const uint8_t (&service)[16], uint32_t method, const void* payload, uint32_t length,
             std::vector<uint8_t>* reply);
  void _graceful_close_socket();
  bool connected() const { return socket_ != INVALID_SOCKET; }

  // Seconds of the connect and the receive time-outs.
  DWORD timeout_seconds = 2;

 protected:
  SOCKET socket_ = INVALID_SOCKET;
  uint16_t token_length_ = 0;
  uint8_t token_[16] = {};
  uint32_t call_version_ = 1;
  GUID connection_id_ = {};

 private:
  int open_socket(bool no_delay);
  int take_greeting();
  int receive_reply(uint32_t length, std::vector<uint8_t>* reply);
};
