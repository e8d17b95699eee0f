// The objects behind HINTERNET values (session, connection, request) and the
// libcurl transfer each request drives; shared by the Internet functions.
#pragma once

#include <curl/curl.h>
#include <wininet.h>

#include <csignal>
#include <ctime>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hb::inet {

enum class object_kind { session, connection, request };

constexpr DWORD kDefaultReceiveTimeoutMs = 60000;

struct object {
  explicit object(object_kind k) : kind(k) {}
  virtual ~object() = default;
  object_kind kind;
  DWORD_PTR context = 0;
  HINTERNET handle = nullptr;
  std::atomic<bool> closed{false};
  // INTERNET_OPTION_RECEIVE_TIMEOUT: set on a handle, taken by the handles
  // made from it afterwards.
  std::atomic<DWORD> receive_timeout_ms{kDefaultReceiveTimeoutMs};
};

struct session : object {
  session() : object(object_kind::session) {}
  std::mutex lock;  // guards what follows
  std::string agent;
  DWORD access = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy, bypass;  // for INTERNET_OPEN_TYPE_PROXY
  std::string proxy_user, proxy_password;
  INTERNET_STATUS_CALLBACK callback = nullptr;
};

struct request;

struct connection : object {
  connection() : object(object_kind::connection) {}
  std::shared_ptr<session> owner;
  std::string host;
  INTERNET_PORT port = 0;
  DWORD service = INTERNET_SERVICE_HTTP;
  std::string user, password;
  std::mutex lock;            // guards what follows
  std::string ftp_directory;  // "" is the login folder
  std::string last_response;  // the server's last FTP reply
  std::vector<std::weak_ptr<request>> requests;
};

// One libcurl easy handle driven by a multi handle of its own inside the
// calls, so that a read blocks its caller and a close from another thread
// wakes it.
struct transfer {
  ~transfer();
  void reset();  // frees the easy handle and what it was given
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* connect_to = nullptr;
  std::string body;  // arrived and not yet read, from body_at
  size_t body_at = 0;
  uint64_t skip = 0;  // bytes of the answer to drop (a resume answered with 200)
  bool paused = false, done = false, headers_complete = false, opened_socket = false;
  CURLcode result = CURLE_OK;
  long status = 0;
  std::string status_line, response_headers;  // of the final answer
  // The receive time-out's bounds, on the layer's clock and counted only
  // while a call waits in pump: the wait for the answer's head (an FTP
  // exchange up to its data), then the body's bytes in each whole time-out
  // and the silence since its last byte (heard: bytes came since the last
  // count).
  DWORD receive_timeout_ms = kDefaultReceiveTimeoutMs;
  bool body_started = false, heard = false;
  uint64_t head_wait_ms = 0;
  uint64_t window_ms = 0, window_bytes = 0, silent_ms = 0;
  std::atomic<bool> cancelled{false};
};

struct request : object {
  request() : object(object_kind::request) {}
  std::shared_ptr<connection> owner;
  bool ftp = false;
  std::string verb, object_name, version;
  DWORD flags = 0;
  std::vector<std::string> added_headers;  // "Name: value"
  std::string user, password, proxy_user, proxy_password;
  uint64_t offset = 0;  // InternetSetFilePointer's position
  bool reading_started = false, sent = false;
  uint64_t ftp_size = 0;
  transfer t;
};

// Keeps SIGPIPE from the calling thread while libcurl writes to a socket the
// peer closed (TLS writes through OpenSSL cannot ask the kernel not to
// signal); one that came is taken before the thread's mask is restored.
class sigpipe_guard {
 public:
  sigpipe_guard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~sigpipe_guard() {
    if (sigismember(&old_, SIGPIPE)) return;
    timespec zero{};
    while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  sigpipe_guard(const sigpipe_guard&) = delete;
  sigpipe_guard& operator=(const sigpipe_guard&) = delete;

 private:
  sigset_t pipe_, old_;
};

// The handle table.
HINTERNET add(std::shared_ptr<object> obj);
std::shared_ptr<object> get(HINTERNET h);
std::shared_ptr<object> take(HINTERNET h);  // removes it from the table
template <class T>
std::shared_ptr<T> get_as(HINTERNET h, object_kind k) {
  auto o = get(h);
  return o && o->kind == k ? std::static_pointer_cast<T>(o) : nullptr;
}

// libcurl set up once for the process.
void curl_ready();

// Session-wide settings of the process.
bool http_1_0();
void set_http_1_0(bool on);

// Calls the session's status callback for a handle with a context.
void notify_status(const object& obj, const std::shared_ptr<session>& s, DWORD status,
                   const void* info = nullptr, DWORD info_length = 0);

// The proxy for a scheme ("http", "https", "ftp") from a proxy list ("host:port"
// or "http=host:port;ftp=..."); "" when the list names none for it.
std::string proxy_for(const std::string& list, const std::string& scheme);
// The system's proxy settings from the machine's registry.
struct system_proxy {
  bool enabled = false;
  std::string server, override_list;
};
system_proxy read_system_proxy();
// "host:port" -> "host:port:127.0.0.1:port" entries of the connect table.
curl_slist* connect_table();

// Sets up t.easy for the request (URL, proxy, credentials, TLS, time-outs).
bool prepare_http(request& r);
bool prepare_ftp(request& r, const std::string& path, bool body);
// Runs the transfer until want() or its end; an error code or 0.
DWORD pump(request& r, bool (*want)(const transfer&));
// The Internet error of a libcurl result.
DWORD error_of(transfer& t);

}  // namespace hb::inet
