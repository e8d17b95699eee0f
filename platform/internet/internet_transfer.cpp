// The libcurl side of a request: its easy handle's set-up, the callbacks
// that collect the answer and report statuses, the loop that drives it
// inside a call, and libcurl's results as Internet errors.
#include <hb_testing.h>
#include <sys/socket.h>

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <set>

#include "core/clock.h"
#include "core/root.h"
#include "internet/internet_objects.h"

namespace hb::inet {
namespace {

constexpr size_t kHeldBody = 256 * 1024;  // more waits in libcurl until read
constexpr long kConnectSeconds = 30;
// The slowest body taken for a live one: a server that trickles a byte now
// and then would otherwise hold its caller for as long as it likes.
constexpr uint64_t kFloorBytesPerSecond = 128;

// Transfers blocked in pump, woken when the layer's virtual clock moves so
// that their waits are measured by it.
std::mutex g_active_lock;
std::set<CURLM*> g_active;

void wake_active() {
  std::lock_guard<std::mutex> g(g_active_lock);
  for (CURLM* m : g_active) curl_multi_wakeup(m);
}

bool iequals_prefix(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool has_location(const std::string& headers) {
  size_t at = 0;
  while (at < headers.size()) {
    size_t end = headers.find('\n', at);
    if (end == std::string::npos) end = headers.size();
    if (iequals_prefix(headers.substr(at, end - at), "location:")) return true;
    at = end + 1;
  }
  return false;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& r = *static_cast<request*>(user);
  transfer& t = r.t;
  size_t length = size * count;
  if (t.body.size() - t.body_at >= kHeldBody) {  // before any skip: libcurl gives the block again
    t.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  t.body_started = true;
  t.heard = true;
  t.window_bytes += length;
  size_t drop = static_cast<size_t>(std::min<uint64_t>(t.skip, length));
  t.skip -= drop;
  if (t.body_at == t.body.size()) {
    t.body.clear();
    t.body_at = 0;
  }
  t.body.append(data + drop, length - drop);
  return length;
}

void ftp_reply_line(request& r, const std::string& line) {
  connection& c = *r.owner;
  std::lock_guard<std::mutex> g(c.lock);
  static thread_local std::string pending;
  pending += line;
  // A reply ends with "nnn " (a "nnn-" line continues it).
  if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && line[3] == ' ') {
    c.last_response = pending;
    pending.clear();
  }
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& r = *static_cast<request*>(user);
  transfer& t = r.t;
  size_t length = size * count;
  std::string line(data, length);
  if (r.ftp) {
    ftp_reply_line(r, line);
    return length;
  }
  if (line.compare(0, 5, "HTTP/") == 0) {
    t.response_headers = line;
    t.status_line = line.substr(0, line.find_first_of("\r\n"));
    size_t space = line.find(' ');
    t.status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    return length;
  }
  t.response_headers += line;
  if (line != "\r\n" && line != "\n") return length;
  DWORD status = static_cast<DWORD>(t.status);
  if (t.status >= 100 && t.status < 200) {
    notify_status(r, r.owner->owner, INTERNET_STATUS_INTERMEDIATE_RESPONSE, &status, sizeof status);
  } else if (t.status >= 300 && t.status < 400 && !(r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) &&
             has_location(t.response_headers)) {
    notify_status(r, r.owner->owner, INTERNET_STATUS_REDIRECT);
  } else {
    t.headers_complete = true;
    // A resume the server answered whole: the part already held is dropped.
    if (r.offset && t.status == 200) t.skip = r.offset;
  }
  return length;
}

curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto& r = *static_cast<request*>(user);
  const std::string& host = r.owner->host;
  notify_status(r, r.owner->owner, INTERNET_STATUS_RESOLVING_NAME, host.c_str(),
                DWORD(host.size() + 1));
  notify_status(r, r.owner->owner, INTERNET_STATUS_NAME_RESOLVED, host.c_str(),
                DWORD(host.size() + 1));
  notify_status(r, r.owner->owner, INTERNET_STATUS_CONNECTING_TO_SERVER);
  r.t.opened_socket = true;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int on_connected(void* user, char*, char*, int, int) {
  auto& r = *static_cast<request*>(user);
  if (r.t.opened_socket) notify_status(r, r.owner->owner, INTERNET_STATUS_CONNECTED_TO_SERVER);
  return CURL_PREREQFUNC_OK;
}

// "a;b;<local>" as libcurl's "a,b" (libcurl has no form for "<local>").
std::string no_proxy_list(const std::string& bypass) {
  std::string out;
  size_t at = 0;
  while (at <= bypass.size()) {
    size_t end = bypass.find_first_of("; ", at);
    if (end == std::string::npos) end = bypass.size();
    std::string host = bypass.substr(at, end - at);
    if (!host.empty() && host != "<local>") out += (out.empty() ? "" : ",") + host;
    at = end + 1;
  }
  return out;
}

// The proxy of the session (its own or the system's) for the scheme; the
// process's proxy variables are never read, since an empty proxy and an
// explicit bypass list override them.
void set_proxy(request& r, const char* scheme) {
  session& s = *r.owner->owner;
  std::string list, bypass, user, password;
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (s.access == INTERNET_OPEN_TYPE_PROXY) {
      list = s.proxy;
      bypass = s.bypass;
    }
    user = s.proxy_user;
    password = s.proxy_password;
    if (s.access == INTERNET_OPEN_TYPE_PRECONFIG) {
      system_proxy sp = read_system_proxy();
      if (sp.enabled) {
        list = sp.server;
        bypass = sp.override_list;
      }
    }
  }
  std::string proxy = list.empty() ? "" : proxy_for(list, scheme);
  CURL* e = r.t.easy;
  curl_easy_setopt(e, CURLOPT_PROXY, proxy.empty() ? "" : ("http://" + proxy).c_str());
  curl_easy_setopt(e, CURLOPT_NOPROXY, no_proxy_list(bypass).c_str());
  if (proxy.empty()) return;
  if (!r.proxy_user.empty()) {
    user = r.proxy_user;
    password = r.proxy_password;
  }
  if (!user.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, user.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, password.c_str());
  }
}

// What every request sets: callbacks, time-outs, trust and the connect table.
void prepare_common(request& r) {
  transfer& t = r.t;
  t.reset();
  t.easy = curl_easy_init();
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &r);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, on_connected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &r);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Certificates and host names are always checked: the system's store and
  // the machine's own bundle.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string bundle = windows_dir() + "/ca-bundle.pem";
  if (::access(bundle.c_str(), R_OK) == 0) curl_easy_setopt(e, CURLOPT_CAINFO, bundle.c_str());
  curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
  t.connect_to = connect_table();
  if (t.connect_to) curl_easy_setopt(e, CURLOPT_CONNECT_TO, t.connect_to);
  std::string agent;
  {
    std::lock_guard<std::mutex> g(r.owner->owner->lock);
    agent = r.owner->owner->agent;
  }
  if (!agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
  t.receive_timeout_ms = r.receive_timeout_ms;
}

std::string host_in_url(const std::string& host) {
  return host.find(':') != std::string::npos && host[0] != '[' ? "[" + host + "]" : host;
}

// Characters a URL cannot carry as they are.
std::string escape_path(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : path) {
    if (ch <= ' ' || ch >= 0x7F || ch == '"' || ch == '<' || ch == '>' || ch == '\\') {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

}  // namespace

bool prepare_http(request& r) {
  static const int listener = clock_add_listener(wake_active);
  (void)listener;
  prepare_common(r);
  transfer& t = r.t;
  CURL* e = t.easy;
  connection& c = *r.owner;
  bool secure = r.flags & INTERNET_FLAG_SECURE;
  std::string object =
      r.object_name.empty() || r.object_name[0] != '/' ? "/" + r.object_name : r.object_name;
  std::string url = std::string(secure ? "https://" : "http://") + host_in_url(c.host) + ":" +
                    std::to_string(c.port) + escape_path(object);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  set_proxy(r, secure ? "https" : "http");
  bool v10 = http_1_0() || r.version == "HTTP/1.0";
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, v10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (!(r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  if (r.verb == "HEAD")
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  else if (r.verb != "GET")
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  std::string user = r.user.empty() ? c.user : r.user;
  std::string password = r.user.empty() ? c.password : r.password;
  if (!user.empty()) {
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(e, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
  }
  if (v10 && (r.flags & INTERNET_FLAG_KEEP_CONNECTION))
    t.headers = curl_slist_append(t.headers, "Connection: Keep-Alive");
  bool own_pragma = std::any_of(r.added_headers.begin(), r.added_headers.end(),
                                [](const std::string& h) { return iequals_prefix(h, "pragma:"); });
  if ((r.flags & INTERNET_FLAG_PRAGMA_NOCACHE) && !own_pragma)
    t.headers = curl_slist_append(t.headers, "Pragma: no-cache");
  for (const auto& h : r.added_headers) t.headers = curl_slist_append(t.headers, h.c_str());
  if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  if (r.offset) curl_easy_setopt(e, CURLOPT_RANGE, (std::to_string(r.offset) + "-").c_str());
  return curl_multi_add_handle(t.multi, e) == CURLM_OK;
}

bool prepare_ftp(request& r, const std::string& path, bool body) {
  prepare_common(r);
  transfer& t = r.t;
  CURL* e = t.easy;
  connection& c = *r.owner;
  // An absolute folder is named from the server's root ("%2F"), libcurl
  // otherwise starts from the login folder.
  std::string p = path;
  if (!p.empty() && p[0] == '/') p = "%2F" + p.substr(1);
  std::string url =
      "ftp://" + host_in_url(c.host) + ":" + std::to_string(c.port) + "/" + escape_path(p);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(e, CURLOPT_USERNAME, c.user.c_str());
  curl_easy_setopt(e, CURLOPT_PASSWORD, c.password.c_str());
  curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  curl_easy_setopt(e, CURLOPT_FTP_USE_EPSV, 1L);
  curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
  set_proxy(r, "ftp");
  if (!body) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  if (r.offset) curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(r.offset));
  return curl_multi_add_handle(t.multi, e) == CURLM_OK;
}

namespace {

// Whether the transfer outlasted its receive time-out after waiting step
// ms more: an answer whose head has not come whole, a body silent for a
// whole time-out, or one slower than the floor over a whole time-out.
bool receive_timed_out(transfer& t, uint64_t step) {
  // A body held back until the caller reads is no wait for the server.
  if (t.paused) return false;
  if (!t.headers_complete && !t.body_started) {
    t.head_wait_ms += step;
    return t.head_wait_ms >= t.receive_timeout_ms;
  }
  // Bytes heard were taken before this wait began: it is all silence.
  t.silent_ms = t.heard ? step : t.silent_ms + step;
  t.heard = false;
  if (t.silent_ms >= t.receive_timeout_ms) return true;
  t.window_ms += step;
  if (t.window_ms < t.receive_timeout_ms) return false;
  if (t.window_bytes * 1000 < kFloorBytesPerSecond * t.receive_timeout_ms) return true;
  t.window_ms = t.window_bytes = 0;
  return false;
}

// How long the next wait may last: up to the moment a time-out would fall,
// so that it falls then and not a wait later; at most a second.
int next_wait_ms(const transfer& t) {
  uint64_t left = 1000;
  const uint64_t timeout = t.receive_timeout_ms;
  const auto bound = [&](uint64_t spent) {
    left = std::min(left, spent < timeout ? timeout - spent : 0);
  };
  if (t.paused) return static_cast<int>(left);
  if (!t.headers_complete && !t.body_started) {
    bound(t.head_wait_ms);
  } else {
    bound(t.heard ? 0 : t.silent_ms);
    bound(t.window_ms);
  }
  return static_cast<int>(std::max<uint64_t>(left, 1));
}

}  // namespace

size_t waiting_calls() {
  std::lock_guard<std::mutex> g(g_active_lock);
  return g_active.size();
}

DWORD pump(request& r, bool (*want)(const transfer&)) {
  sigpipe_guard quiet;
  transfer& t = r.t;
  // Only time spent waiting here counts: a caller that takes its time
  // between reads is not the server's slowness. Taken before the call is
  // seen waiting, so that a move of the clock after that is counted.
  uint64_t last = clock_now_ms();
  {
    std::lock_guard<std::mutex> g(g_active_lock);
    g_active.insert(t.multi);
  }
  struct leave {
    CURLM* m;
    ~leave() {
      std::lock_guard<std::mutex> g(g_active_lock);
      g_active.erase(m);
    }
  } left{t.multi};
  // A time-out already passed in an earlier call fails this one unless
  // what it asks for is there.
  bool timed_out = receive_timed_out(t, 0);
  for (;;) {
    if (t.cancelled) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (t.done || want(t)) return 0;
    int running = 0;
    curl_multi_perform(t.multi, &running);
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(t.multi, &queued))
      if (m->msg == CURLMSG_DONE) {
        t.done = true;
        t.result = m->data.result;
      }
    if (t.cancelled) return ERROR_INTERNET_OPERATION_CANCELLED;
    // What came is handed over even past the time-out; the next wait fails.
    if (t.done || want(t)) return 0;
    if (timed_out) return ERROR_INTERNET_TIMEOUT;
    curl_multi_poll(t.multi, nullptr, 0, next_wait_ms(t), nullptr);
    // The wait is counted as it ends, before what woke it is taken: a
    // server that sends a byte just before each wake is waited for all
    // the same.
    const uint64_t now = clock_now_ms();
    timed_out = receive_timed_out(t, now - last);
    last = now;
  }
}

DWORD error_of(transfer& t) {
  switch (t.result) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verify = 0;
      curl_easy_getinfo(t.easy, CURLINFO_SSL_VERIFYRESULT, &verify);
      // The chain held and the name did not match: OpenSSL's check says 62,
      // libcurl's own check leaves 0 or the unspecified 1.
      if (verify == 0 || verify == 1 || verify == 62) return ERROR_INTERNET_SEC_CERT_CN_INVALID;
      if (verify == 9 || verify == 10) return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
      if (verify == 2 || verify == 18 || verify == 19 || verify == 20 || verify == 21)
        return ERROR_INTERNET_INVALID_CA;
      return ERROR_INTERNET_SEC_INVALID_CERT;
    }
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_QUOTE_ERROR: return ERROR_INTERNET_EXTENDED_ERROR;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

}  // namespace hb::inet

DWORD HbInternetWaitingCalls() {
  return static_cast<DWORD>(hb::inet::waiting_calls());
}
