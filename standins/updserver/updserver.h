// The update server's stand-in: HTTP, HTTPS, a forward proxy, FTP and the
// corporate update protocol on loopback, serving the files of one folder,
// with faults per file (per run for the corporate protocol) and a log of the
// requests. Used by the program updserver and by tests that start it in
// their own process.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updserver {

// A fault of one file, named by its path under the folder ("/update/a.bin").
struct fault {
  enum kind_t {
    html,      // 200 with an HTML page instead of the file
    cut,       // the first answer ends after `number` bytes of the body
    status,    // answers `number` (401, 404, 500) with a short page
    auth,      // 401 until Basic credentials `text` ("user:password") come
    delay,     // the answer waits `number` ms
    stall,     // headers (with the file's length), then no byte until the client leaves
    endless,   // a body without end
    no_range,  // Range is ignored: the whole file with 200
    paced,     // the body goes out only as far as `server::release` lets it
    paced_answer,  // the head and the body go out only as far as `server::release` lets them
    trickle,   // the head and the body go out one byte every `number` ms
  } kind;
  uint64_t number = 0;
  std::string text;
};
// "html", "cut:N", "status:N", "auth:user:password", "delay:MS", "stall",
// "endless", "no-range", "trickle:MS"; false when the text is none of
// these. A paced answer needs a caller in the same process, so it has no
// text.
bool parse_fault(const std::string& text, fault& out);

// A fault of every corporate connection of a run.
enum class corporate_fault {
  none,
  short_greeting,  // 33 bytes of the greeting, then the end
  silence,         // the identity, then nothing
  refuse,          // the greeting's status 0
  cut_reply,       // a download reply announces 100 bytes more than it sends, then the end
  wrong_kind,      // download replies carry another client kind
  long_chunk,      // a chunk longer than asked
  wrong_position,  // the next position is not where the chunk ended
  huge_length,     // a reply length of 0xFFFFFFFF, then the end
};
// "short-greeting", "silence", "refuse", "cut-reply", "wrong-kind",
// "long-chunk", "wrong-position", "huge-length"; false for another text.
bool parse_corporate_fault(const std::string& text, corporate_fault& out);

struct options {
  std::string folder;             // what is served
  int http_port = 0;              // 0: any free port; -1: none
  int https_port = -1;            // needs cert and key
  std::string cert, key;          // PEM files
  int proxy_port = -1;            // forward-proxy mode
  std::string proxy_credentials;  // "user:password" the proxy wants; "" none
  int ftp_port = -1;
  std::string ftp_credentials = "ftp:";  // "user:password"; an empty password takes any
  int corporate_port = -1;               // the corporate update protocol
  corporate_fault corporate = corporate_fault::none;
  std::string log_path;                  // the request log of this run; "" none
  std::map<std::string, fault> faults;
};

struct ports {
  int http = -1, https = -1, proxy = -1, ftp = -1, corporate = -1;
};

class server {
 public:
  server();
  ~server();
  server(const server&) = delete;
  server& operator=(const server&) = delete;
  // Listens on 127.0.0.1; false (and a reason) when a port or the TLS set-up fails.
  bool start(const options& o, std::string& reason);
  void stop();
  ports bound() const;
  // Every request's head (request line and headers) as received, in order;
  // a corporate call as "CALL <method> <payload in hex>\n".
  std::vector<std::string> requests() const;
  // Lets `bytes` more of the paced answers go out (over HTTP), so that a
  // test decides how far a download has come.
  void release(uint64_t bytes);
  struct impl;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace updserver
