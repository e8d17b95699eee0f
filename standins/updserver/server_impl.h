// The update server's inside: connections as byte streams (plain or TLS),
// the shared state of a run, and the per-protocol handlers.
#pragma once

#include <openssl/ssl.h>

#include <condition_variable>
#include <fstream>
#include <set>

#include "updserver.h"

namespace updserver {

class stream {
 public:
  virtual ~stream() = default;
  virtual long read(char* buffer, size_t size) = 0;  // 0 at the end, <0 on error
  virtual bool write(const char* data, size_t size) = 0;
  bool write(const std::string& s) { return write(s.data(), s.size()); }
};

std::unique_ptr<stream> plain_stream(int fd);
// Accepts TLS on fd; null when the handshake fails.
std::unique_ptr<stream> tls_stream(SSL_CTX* ctx, int fd);

struct server::impl {
  options opts;
  ports bound;
  std::atomic<bool> stopping{false};
  std::vector<int> listeners;
  std::vector<std::thread> acceptors;
  SSL_CTX* tls = nullptr;

  mutable std::mutex lock;  // guards what follows
  std::set<int> open_fds;   // connections, shut down by stop
  struct worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<worker> workers;  // finished ones are joined at the next accept
  std::vector<std::string> log;
  std::ofstream log_file;
  std::set<std::string> cut_done;
  uint64_t paced_budget = 0;        // bytes of paced answers released, not yet sent
  std::condition_variable stopped;  // also wakes paced bodies on a release

  void record(const std::string& head);
  const fault* fault_of(const std::string& path) const;
  bool take_cut(const std::string& path);  // true the first time
  // Up to `wanted` bytes of a paced body, once released; 0 when stopping.
  uint64_t take_paced(uint64_t wanted);
  // Waits ms; false when the server stops meanwhile.
  bool pause(uint64_t ms);
  void track(int fd);
  void untrack(int fd);
};

// Serves one HTTP connection (proxy: absolute addresses and credentials).
void serve_http(server::impl& s, stream& io, bool proxy);
// Serves one FTP control connection.
void serve_ftp(server::impl& s, int fd);
// Serves one connection of the corporate update protocol.
void serve_corporate(server::impl& s, int fd);

// The file under the folder for a request path ("/a/b.bin"), refusing paths
// that leave it: "..", ".", backslashes, escapes ("%"), links and anything
// not a plain file or folder. Empty when refused or missing; `refused` says
// which.
std::string resolve(const std::string& folder, const std::string& path, bool want_folder,
                    bool& refused);

// Basic credentials "user:password" from an Authorization value; "" if none.
std::string basic_credentials(const std::string& value);

}  // namespace updserver
