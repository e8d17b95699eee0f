// A corporate update server for the client's tests: it greets, answers the
// update service's calls from a file it holds, and can be told to break the
// protocol in the ways the client must survive. One connection, served on
// a thread of its own over the host's sockets.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace updtest {

enum class download_fault {
  none,
  wrong_kind,
  wrong_position,
  long_chunk,
  short_reply,
  huge_length
};

struct corporate_script {
  // Sent first; empty for the right one (status 1).
  std::string greeting;
  bool close_after_greeting = false;
  std::string file;
  download_fault fault = download_fault::none;
};

class fake_corporate_server {
 public:
  explicit fake_corporate_server(corporate_script script);
  ~fake_corporate_server();
  uint16_t port() const { return port_; }
  // The greeting the server sends by default, with a status.
  static std::string greeting(uint16_t status);
  // The calls that came: method and payload. Waits for the connection's end.
  std::vector<std::pair<uint32_t, std::string>> calls();

 private:
  void serve();
  corporate_script script_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::pair<uint32_t, std::string>> calls_;
};

}  // namespace updtest
