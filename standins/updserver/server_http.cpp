// HTTP/1.0 and 1.1 from the folder: Content-Length, Range, HEAD, the faults
// of each file, and the forward-proxy mode with its Basic credentials.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "server_impl.h"

namespace updserver {
namespace {

constexpr size_t kHeadLimit = 16 * 1024;

struct http_request {
  std::string method, target, version, head;
  std::map<std::string, std::string> headers;  // lower-case names
  bool keep_alive = false;
};

std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Reads one request head; false at the end of the connection or on a head
// that is too long or malformed.
// Control bytes (a TLS hello, say) cannot begin a request.
bool binary(const std::string& s) {
  for (unsigned char ch : s)
    if (ch < 0x20 && ch != '\r' && ch != '\n' && ch != '\t') return true;
  return false;
}

bool read_head(stream& io, std::string& pending, http_request& r) {
  size_t end;
  while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
    if (pending.size() > kHeadLimit || binary(pending)) return false;
    char buf[4096];
    long n = io.read(buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
  r.head = pending.substr(0, end + 4);
  pending.erase(0, end + 4);
  size_t line_end = r.head.find("\r\n");
  std::string line = r.head.substr(0, line_end);
  size_t a = line.find(' '), b = line.rfind(' ');
  if (a == std::string::npos || b == a) return false;
  r.method = line.substr(0, a);
  r.target = line.substr(a + 1, b - a - 1);
  r.version = line.substr(b + 1);
  size_t at = line_end + 2;
  while (at < r.head.size() - 2) {
    size_t e = r.head.find("\r\n", at);
    std::string h = r.head.substr(at, e - at);
    at = e + 2;
    size_t colon = h.find(':');
    if (colon == std::string::npos) return false;
    size_t v = h.find_first_not_of(" \t", colon + 1);
    r.headers[lower(h.substr(0, colon))] = v == std::string::npos ? "" : h.substr(v);
  }
  std::string connection = lower(r.headers["connection"]);
  r.keep_alive = r.version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
  return r.version == "HTTP/1.0" || r.version == "HTTP/1.1";
}

bool answer_page(stream& io, const http_request& r, int status, const char* reason,
                 const std::string& extra = {}, const std::string& body_text = {}) {
  std::string body = body_text.empty() ? std::to_string(status) + " " + reason + "\n" : body_text;
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                     "\r\nContent-Type: text/" + (body_text.empty() ? "plain" : "html") +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                     (r.keep_alive ? "" : "Connection: close\r\n") + "\r\n";
  return io.write(head) && (r.method == "HEAD" || io.write(body));
}

// "bytes=N-" or "bytes=N-M" within size; false when absent or not of that form.
bool parse_range(const std::string& value, uint64_t size, uint64_t& from, uint64_t& to) {
  if (value.compare(0, 6, "bytes=") != 0) return false;
  char* end = nullptr;
  from = std::strtoull(value.c_str() + 6, &end, 10);
  if (end == value.c_str() + 6 || *end != '-') return false;
  to = size ? size - 1 : 0;
  if (end[1]) {
    char* end2 = nullptr;
    uint64_t last = std::strtoull(end + 1, &end2, 10);
    if (*end2) return false;
    to = std::min(to, last);
  }
  return true;
}

// Writes data as the file's fault lets it out: as far as released
// (paced), or one byte every trickle_ms.
bool write_out(server::impl& s, stream& io, const char* data, size_t size, bool paced,
               uint64_t trickle_ms) {
  while (size) {
    size_t part = size;
    if (paced && !(part = static_cast<size_t>(s.take_paced(part)))) return false;
    if (trickle_ms) {
      part = 1;
      if (!s.pause(trickle_ms)) return false;
    }
    if (!io.write(data, part)) return false;
    data += part;
    size -= part;
  }
  return true;
}

bool send_file(server::impl& s, stream& io, const http_request& r, const std::string& file,
               const std::string& path) {
  const fault* f = s.fault_of(path);
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return answer_page(io, r, 404, "Not Found");
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } closing{fd};
  uint64_t size = static_cast<uint64_t>(::lseek(fd, 0, SEEK_END));
  uint64_t from = 0, to = size ? size - 1 : 0;
  bool ranged = (!f || f->kind != fault::no_range) && r.headers.count("range") &&
                parse_range(r.headers.at("range"), size, from, to);
  if (ranged && from >= size)
    return answer_page(io, r, 416, "Range Not Satisfiable",
                       "Content-Range: bytes */" + std::to_string(size) + "\r\n");
  uint64_t length = size ? to - from + 1 : 0;
  std::string head =
      std::string(ranged ? "HTTP/1.1 206 Partial Content" : "HTTP/1.1 200 OK") +
      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
      "\r\n";
  if (ranged)
    head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
            std::to_string(size) + "\r\n";
  head += r.keep_alive ? "\r\n" : "Connection: close\r\n\r\n";
  const bool paced_answer = f && f->kind == fault::paced_answer;
  const bool paced = paced_answer || (f && f->kind == fault::paced);
  const uint64_t trickle_ms = f && f->kind == fault::trickle ? std::max<uint64_t>(f->number, 1) : 0;
  if (!write_out(s, io, head.data(), head.size(), paced_answer, trickle_ms)) return false;
  if (r.method == "HEAD") return true;
  uint64_t limit = length;
  bool cut = f && f->kind == fault::cut && s.take_cut(path);
  if (cut) limit = std::min<uint64_t>(limit, f->number);
  ::lseek(fd, static_cast<off_t>(from), SEEK_SET);
  char buf[64 * 1024];
  while (limit) {
    uint64_t part = std::min<uint64_t>(limit, sizeof buf);
    if (paced && !(part = s.take_paced(part))) return false;
    long n = ::read(fd, buf, static_cast<size_t>(part));
    if (n <= 0 || !write_out(s, io, buf, static_cast<size_t>(n), false, trickle_ms)) return false;
    limit -= static_cast<uint64_t>(n);
  }
  return !cut;  // a cut answer ends the connection
}

// The faults that answer without the file (its path, "" when none); true
// when one answered (ok says whether the connection goes on).
bool answer_fault(server::impl& s, stream& io, const http_request& r, const fault& f,
                  const std::string& file, bool& ok) {
  ok = true;
  switch (f.kind) {
    case fault::html:
      ok = answer_page(io, r, 200, "OK", {},
                       "<!DOCTYPE html>\n<html><body>Not here</body></html>\n");
      return true;
    case fault::status:
      ok =
          answer_page(io, r, static_cast<int>(f.number), f.number == 401 ? "Unauthorized" : "Error",
                      f.number == 401 ? "WWW-Authenticate: Basic realm=\"updserver\"\r\n" : "");
      return true;
    case fault::auth: {
      auto it = r.headers.find("authorization");
      if (it != r.headers.end() && basic_credentials(it->second) == f.text) return false;
      ok = answer_page(io, r, 401, "Unauthorized",
                       "WWW-Authenticate: Basic realm=\"updserver\"\r\n");
      return true;
    }
    case fault::stall:
    case fault::endless: {
      // A stalled file announces its length, so that a client waits in its
      // read of the body rather than stopping at a missing length.
      std::string length;
      struct stat st {};
      if (f.kind == fault::stall && !file.empty() && ::stat(file.c_str(), &st) == 0)
        length = "Content-Length: " + std::to_string(st.st_size) + "\r\n";
      io.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + length +
               "Connection: close\r\n\r\n");
      std::string block(16 * 1024, 'x');
      // Held until the client leaves or the server stops.
      while (!s.stopping) {
        if (f.kind == fault::endless ? !io.write(block) : io.read(block.data(), 1) <= 0) break;
      }
      ok = false;
      return true;
    }
    default: return false;
  }
}

// The path asked for: a proxy takes absolute addresses; the query is ignored.
bool request_path(const http_request& r, bool proxy, std::string& path) {
  std::string target = r.target;
  if (proxy) {
    size_t scheme = target.find("://");
    if (scheme == std::string::npos) return false;
    size_t slash = target.find('/', scheme + 3);
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  path = target.substr(0, target.find_first_of("?#"));
  return !path.empty() && path[0] == '/';
}

bool serve_one(server::impl& s, stream& io, const http_request& r, bool proxy) {
  if (proxy && !s.opts.proxy_credentials.empty()) {
    auto it = r.headers.find("proxy-authorization");
    if (it == r.headers.end() || basic_credentials(it->second) != s.opts.proxy_credentials)
      return answer_page(io, r, 407, "Proxy Authentication Required",
                         "Proxy-Authenticate: Basic realm=\"updserver\"\r\n");
  }
  if (r.method != "GET" && r.method != "HEAD") return answer_page(io, r, 405, "Method Not Allowed");
  std::string path;
  if (!request_path(r, proxy, path)) return answer_page(io, r, 400, "Bad Request");
  bool refused = false;
  std::string file = resolve(s.opts.folder, path, false, refused);
  if (refused) return answer_page(io, r, 403, "Forbidden");
  if (const fault* f = s.fault_of(path)) {
    if (f->kind == fault::delay) {
      std::unique_lock<std::mutex> g(s.lock);
      s.stopped.wait_for(g, std::chrono::milliseconds(f->number),
                         [&] { return s.stopping.load(); });
    }
    bool ok = true;
    if (answer_fault(s, io, r, *f, file, ok)) return ok;
  }
  if (file.empty()) return answer_page(io, r, 404, "Not Found");
  return send_file(s, io, r, file, path);
}

}  // namespace

void serve_http(server::impl& s, stream& io, bool proxy) {
  std::string pending;
  for (;;) {
    http_request r;
    if (!read_head(io, pending, r)) {
      // What is not HTTP gets a plain refusal, so a client that spoke TLS here hears at once.
      if (!pending.empty()) answer_page(io, r, 400, "Bad Request");
      return;
    }
    s.record(r.head);
    if (!serve_one(s, io, r, proxy) || !r.keep_alive) return;
  }
}

}  // namespace updserver
