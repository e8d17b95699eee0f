// The update server's sockets: loopback listeners, a thread per connection,
// plain and TLS streams, the request log, and stopping a run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include "server_impl.h"

namespace updserver {
namespace {

// Runs the server on loopback: start opens a listener for each wanted port and gives it an accept
// thread, and accept_loop gives each connection a thread of its own, where serve_connection picks
// the handler and then closes the socket. HTTP is served through the stream classes, plain or TLS;
// FTP and corporate take the bare socket. Connections, workers, the log and the paced budget are
// shared under impl's lock. stop depends on its order: flag, listeners, acceptors, connections,
// workers, and last the TLS context.
class fd_stream : public stream {
 public:
  explicit fd_stream(int fd) : fd_(fd) {}
  long read(char* buffer, size_t size) override { return ::recv(fd_, buffer, size, 0); }
  bool write(const char* data, size_t size) override {
    while (size) {
      long n = ::send(fd_, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

class ssl_stream : public stream {
 public:
  explicit ssl_stream(SSL* ssl) : ssl_(ssl) {}
  // The close notice has to go out while the socket is still open. SSL_free leaves the socket
  // itself alone, since SSL_set_fd does not hand it over; serve_connection closes it.
  ~ssl_stream() override {
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  long read(char* buffer, size_t size) override {
    int n = SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)));
    // Only the peer's TLS close notice counts as the end (0); a connection dropped without one
    // gives -1, like other errors.
    return n > 0 ? n : (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
  }
  bool write(const char* data, size_t size) override {
    while (size) {
      int n = SSL_write(ssl_, data, static_cast<int>(std::min<size_t>(size, 1 << 30)));
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  SSL* ssl_;
};

// A listener on 127.0.0.1:port (0: any); -1 on failure.
int listen_on(int port, int& bound) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  bound = ntohs(a.sin_port);
  return fd;
}

enum class service { http, https, proxy, ftp, corporate };

void serve_connection(server::impl& s, service what, int fd) {
  // A client gone mid-answer must end only this connection: TLS writes
  // cannot ask the kernel not to signal, so the thread keeps SIGPIPE blocked.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  if (what == service::ftp) {
    serve_ftp(s, fd);
  } else if (what == service::corporate) {
    serve_corporate(s, fd);
  } else if (what == service::https) {
    if (auto io = tls_stream(s.tls, fd)) serve_http(s, *io, false);
  } else {
    fd_stream io(fd);
    serve_http(s, io, what == service::proxy);
  }
  // Forgotten before it is closed: once closed, the number can be given to a new connection, and a
  // late untrack would drop that one from open_fds, so that stop would miss it.
  s.untrack(fd);
  ::close(fd);
}

void accept_loop(server::impl& s, service what, int listener) {
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (s.stopping || errno != EINTR) return;
      continue;
    }
    std::lock_guard<std::mutex> g(s.lock);
    if (s.stopping) {
      ::close(fd);
      return;
    }
    s.open_fds.insert(fd);
    // A long run joins the connections that ended, so their threads do not pile up.
    std::erase_if(s.workers, [](server::impl::worker& w) {
      // Joined under the lock, so only when done: a running worker still needs that lock in
      // untrack, and waiting for it here would deadlock.
      if (!w.done->load()) return false;
      w.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    s.workers.push_back({std::thread([&s, what, fd, done] {
                           serve_connection(s, what, fd);
                           *done = true;
                         }),
                         done});
  }
}

}  // namespace

std::unique_ptr<stream> plain_stream(int fd) {
  return std::make_unique<fd_stream>(fd);
}

std::unique_ptr<stream> tls_stream(SSL_CTX* ctx, int fd) {
  SSL* ssl = SSL_new(ctx);
  if (!ssl) return nullptr;
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    // Plain text sent here: the client is told by an orderly end without an
    // answer rather than a reset, after what it sent is read.
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    // Ends when the client closes, or when stop shuts the socket down, as it is still in open_fds.
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    return nullptr;
  }
  return std::make_unique<ssl_stream>(ssl);
}

void server::impl::record(const std::string& head) {
  std::lock_guard<std::mutex> g(lock);
  log.push_back(head);
  if (log_file.is_open()) log_file << head << std::flush;
}

// Read without the lock: start fills opts before it makes the threads. The pointer is into opts
// and is good only as long as the server is.
const fault* server::impl::fault_of(const std::string& path) const {
  auto it = opts.faults.find(path);
  return it == opts.faults.end() ? nullptr : &it->second;
}

bool server::impl::take_cut(const std::string& path) {
  std::lock_guard<std::mutex> g(lock);
  return cut_done.insert(path).second;
}

uint64_t server::impl::take_paced(uint64_t wanted) {
  std::unique_lock<std::mutex> g(lock);
  // One budget serves all paced bodies. With 20 bytes released and 1024 wanted, the caller gets 20
  // and the next call waits; on a stop it gets 0 even if budget is left.
  stopped.wait(g, [&] { return stopping.load() || paced_budget > 0; });
  if (stopping) return 0;
  const uint64_t n = std::min(wanted, paced_budget);
  paced_budget -= n;
  return n;
}

bool server::impl::pause(uint64_t ms) {
  std::unique_lock<std::mutex> g(lock);
  // A release wakes this wait too; the condition then sends it back to sleep for the rest of the
  // time.
  return !stopped.wait_for(g, std::chrono::milliseconds(ms), [&] { return stopping.load(); });
}

void server::impl::track(int fd) {
  std::lock_guard<std::mutex> g(lock);
  open_fds.insert(fd);
}

void server::impl::untrack(int fd) {
  std::lock_guard<std::mutex> g(lock);
  open_fds.erase(fd);
}

server::server() : impl_(std::make_unique<impl>()) {}
server::~server() {
  stop();
}

// On failure the listeners already opened keep running until stop or the destructor ends them.
bool server::start(const options& o, std::string& reason) {
  impl& s = *impl_;
  s.opts = o;
  if (!o.log_path.empty()) {
    s.log_file.open(o.log_path, std::ios::trunc);
    if (!s.log_file) return reason = "cannot write the log " + o.log_path, false;
  }
  if (o.https_port >= 0) {
    s.tls = SSL_CTX_new(TLS_server_method());
    if (!s.tls || SSL_CTX_use_certificate_chain_file(s.tls, o.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(s.tls, o.key.c_str(), SSL_FILETYPE_PEM) != 1)
      return reason = "cannot use the certificate " + o.cert + " with the key " + o.key, false;
  }
  const std::pair<service, int> wanted[] = {{service::http, o.http_port},
                                            {service::https, o.https_port},
                                            {service::proxy, o.proxy_port},
                                            {service::ftp, o.ftp_port},
                                            {service::corporate, o.corporate_port}};
  for (auto [what, port] : wanted) {
    if (port < 0) continue;
    int bound = 0;
    int fd = listen_on(port, bound);
    if (fd < 0) return reason = "cannot listen on 127.0.0.1:" + std::to_string(port), false;
    s.listeners.push_back(fd);
    (what == service::http    ? s.bound.http
     : what == service::https ? s.bound.https
     : what == service::proxy ? s.bound.proxy
     : what == service::ftp   ? s.bound.ftp
                              : s.bound.corporate) = bound;
    s.acceptors.emplace_back([&s, what = what, fd] { accept_loop(s, what, fd); });
  }
  return true;
}

void server::stop() {
  impl& s = *impl_;
  if (s.stopping.exchange(true)) return;
  // Wakes the threads blocked in accept4; the close waits until they are joined, lest the number
  // be reused under them.
  for (int fd : s.listeners) ::shutdown(fd, SHUT_RDWR);
  for (auto& t : s.acceptors) t.join();
  for (int fd : s.listeners) ::close(fd);
  std::vector<server::impl::worker> workers;
  {
    // Taken after stopping is set, so a waiter in take_paced or pause either sees the flag or is
    // already asleep and gets the notify below. The workers are swapped out to be joined without
    // the lock, which they need in untrack.
    std::lock_guard<std::mutex> g(s.lock);
    for (int fd : s.open_fds) ::shutdown(fd, SHUT_RDWR);
    workers.swap(s.workers);
  }
  s.stopped.notify_all();
  for (auto& w : workers) w.thread.join();
  if (s.tls) SSL_CTX_free(s.tls);
  s.tls = nullptr;
}

void server::release(uint64_t bytes) {
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->paced_budget += bytes;
  }
  // All are woken, since a single wake could go to a pause, which ignores it.
  impl_->stopped.notify_all();
}

ports server::bound() const {
  return impl_->bound;
}

std::vector<std::string> server::requests() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->log;
}

}  // namespace updserver
