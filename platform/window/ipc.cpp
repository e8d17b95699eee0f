// Messages between processes of the root over local sockets, one per process.
#include "window/ipc.h"

#include <hb_testing.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/clock.h"
#include "core/process_end.h"
#include "core/root.h"
#include "core/wake.h"
#include "window/read_first.h"

namespace hb::win {

struct connection;

// A thread's connections (a poll set of their own) and who reads them now.
struct queue_endpoint {
  std::mutex m;  // held while reading; taken before a queue's mutex
  int epfd = -1;
  uint64_t id = 0;
  std::unordered_map<int, std::shared_ptr<connection>> conns;
  int claims = 0;           // the owner's sleeps in progress
  bool registered = false;  // in the I/O thread's poll set
  bool armed = false;       // and reported to it (one-shot)
  bool closed = false;
  // Not armed since the owner's last message wait ended (real ms; 0: not
  // so): the owner is most likely back in a wait before anything comes, so
  // the I/O thread arms it only after a while (for a thread that got busy)
  // or when the owner waits in a way that does not read it.
  uint64_t idle_since = 0;
  ~queue_endpoint() {
    if (epfd >= 0) ::close(epfd);
  }
};

namespace {

// A write this many times the thread's fastest most likely lost the CPU to
// the peer it woke.
constexpr uint64_t kPeerRanFactor = 4;
thread_local uint64_t t_fastest_write_ns = UINT64_MAX;
thread_local bool t_peer_ran = false;

}  // namespace

timed_frame_write::timed_frame_write() : start_(steady_ns()) {}

timed_frame_write::~timed_frame_write() {
  const uint64_t took = steady_ns() - start_;
  t_fastest_write_ns = std::min(t_fastest_write_ns, took);
  t_peer_ran = took / kPeerRanFactor > t_fastest_write_ns;
}

bool peer_ran_during_write() { return std::exchange(t_peer_ran, false); }

namespace {

enum : uint32_t { kSend = 1, kNotify = 2, kPost = 3, kPostThread = 4, kReply = 5 };
enum : uint32_t { kOk = 0, kNoWindow = 1, kHung = 2, kRefused = 3 };
// In a frame's reserved field: the connection serves one receiving thread,
// whose endpoint may take it over.
constexpr uint32_t kThreadLink = 1;
// Poll-set entries of thread endpoints carry this bit and their id; others
// carry their descriptor.
constexpr uint64_t kEndpointTag = 1ull << 63;

// One fixed-size record each way; integers only, as the platform carries
// them between processes.
struct frame {
  uint32_t kind;
  uint32_t flags;  // SMTO_* of a send; the status of a reply
  uint64_t seq;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wparam;
  int64_t lparam;  // the result of a reply
  int32_t tid;
  uint32_t reserved;
};
static_assert(sizeof(frame) == 48);

}  // namespace

struct connection {
  int fd = -1;
  std::mutex write_m;
  std::string rbuf;
  int32_t peer_pid = 0;
  ~connection() {
    if (fd >= 0) ::close(fd);
  }
};
using conn_ptr = std::shared_ptr<connection>;

namespace {

struct endpoint {
  std::mutex m;
  int epfd = -1;
  int listen_fd = -1;
  std::string path;
  std::unordered_map<int, conn_ptr> by_fd;
  std::unordered_map<int32_t, conn_ptr> out_by_pid;  // posts
  std::unordered_map<uint64_t, std::weak_ptr<queue_endpoint>> threads;  // by id
  uint64_t next_thread_id = 1;
  int idle_endpoints = 0;  // left unarmed after a message wait (queue_endpoint::idle_since)
};
endpoint& ep() {
  static auto* e = new endpoint;  // lives to process exit, as its thread does
  return *e;
}

// Frames travel as records of a sequenced-packet socket: each send is one
// whole frame and each receive takes one, and a round trip costs about two
// thirds of the same over a byte stream.
constexpr int kSocketType = SOCK_SEQPACKET;

bool fill_address(int32_t pid, sockaddr_un* addr, socklen_t* len) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::string path = runtime_dir() + "/w" + std::to_string(pid) + ".sock";
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

// The peer's process is what the kernel recorded when it connected.
bool same_user(int fd, int32_t* peer_pid = nullptr) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  if (peer_pid) *peer_pid = cred.pid;
  return cred.uid == ::geteuid();
}

bool write_frame(connection& c, const frame& f) {
  std::lock_guard<std::mutex> g(c.write_m);
  timed_frame_write timed;
  const char* p = reinterpret_cast<const char*>(&f);
  size_t left = sizeof f;
  while (left) {
    ssize_t n = ::send(c.fd, p, left, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{c.fd, POLLOUT, 0};
      ::poll(&pfd, 1, 1000);
      continue;
    }
    return false;
  }
  return true;
}

void watch(const conn_ptr& c) {
  auto& e = ep();
  {
    std::lock_guard<std::mutex> g(e.m);
    e.by_fd[c->fd] = c;
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.u64 = static_cast<uint64_t>(c->fd);
  ::epoll_ctl(e.epfd, EPOLL_CTL_ADD, c->fd, &ev);
}

void drop_connection(int fd) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  auto it = e.by_fd.find(fd);
  if (it == e.by_fd.end()) return;
  conn_ptr c = it->second;
  e.by_fd.erase(it);
  for (auto o = e.out_by_pid.begin(); o != e.out_by_pid.end();) {
    if (o->second == c) o = e.out_by_pid.erase(o);
    else ++o;
  }
  ::epoll_ctl(e.epfd, EPOLL_CTL_DEL, fd, nullptr);
  ::shutdown(fd, SHUT_RDWR);
}

void reply(const conn_ptr& c, uint64_t seq, uint32_t status, LRESULT result) {
  frame f{};
  f.kind = kReply;
  f.flags = status;
  f.seq = seq;
  f.lparam = result;
  write_frame(*c, f);
}

// Handles one frame.
void handle_request(const conn_ptr& c, const frame& f) {
  HWND hwnd = HbU32ToHwnd(f.hwnd);
  if (f.kind != kReply && carries_pointers(f.msg)) {
    if (f.kind == kSend) reply(c, f.seq, kRefused, 0);
    return;
  }
  switch (f.kind) {
    case kReply:
      return;  // replies travel on the sender's own connection (ipc_send)
    case kSend:
    case kNotify: {
      auto w = find_window(hwnd);
      queue_ptr q = w && !w->destroyed ? w->queue : nullptr;
      if (!q) {
        if (f.kind == kSend) reply(c, f.seq, kNoWindow, 0);
        return;
      }
      if (f.kind == kSend && (f.flags & SMTO_ABORTIFHUNG) && queue_hung(*q)) {
        reply(c, f.seq, kHung, 0);
        return;
      }
      auto sm = std::make_shared<sent_message>();
      sm->hwnd = hwnd;
      sm->msg = f.msg;
      sm->wparam = static_cast<WPARAM>(f.wparam);
      sm->lparam = static_cast<LPARAM>(f.lparam);
      sm->notify_only = f.kind == kNotify;
      sm->sender_pid = c->peer_pid;
      uint64_t seq = f.seq;
      sm->remote_reply = [c, seq](LRESULT r, bool failed) { reply(c, seq, failed ? kNoWindow : kOk, r); };
      if (!deliver_sent(q, sm) && f.kind == kSend) reply(c, f.seq, kNoWindow, 0);
      return;
    }
    case kPost:
    case kPostThread: {
      queue_ptr q;
      if (f.kind == kPost) {
        auto w = find_window(hwnd);
        if (w && !w->destroyed) q = w->queue;
      } else {
        q = queue_of_thread(f.tid);
      }
      if (!q) return;
      queued_message qm;
      qm.msg.hwnd = f.kind == kPost ? hwnd : nullptr;
      qm.msg.message = f.msg;
      qm.msg.wParam = static_cast<WPARAM>(f.wparam);
      qm.msg.lParam = static_cast<LPARAM>(f.lparam);
      qm.msg.time = static_cast<DWORD>(clock_now_ms());
      post_to_queue(q, qm);
      return;
    }
  }
}

// Puts a thread endpoint in the I/O thread's poll set, reported once
// (endpoint lock held).
void arm(queue_endpoint& qe) {
  if (qe.idle_since) {
    qe.idle_since = 0;
    std::lock_guard<std::mutex> g(ep().m);
    ep().idle_endpoints--;
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.u64 = kEndpointTag | qe.id;
  ::epoll_ctl(ep().epfd, qe.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, qe.epfd, &ev);
  qe.registered = qe.armed = true;
}

void disarm(queue_endpoint& qe) {
  if (!qe.armed) return;
  epoll_event ev{};
  ev.data.u64 = kEndpointTag | qe.id;
  ::epoll_ctl(ep().epfd, EPOLL_CTL_MOD, qe.epfd, &ev);
  qe.armed = false;
}

std::atomic<uint32_t> g_io_thread_frames{0};  // for tests

// Reads what a connection holds: one frame (or all, when !one) handled;
// false when its peer is gone (what it sent before is handled first).
bool read_frames(const conn_ptr& c, bool one) {
  for (;;) {
    while (c->rbuf.size() >= sizeof(frame)) {
      frame f;
      std::memcpy(&f, c->rbuf.data(), sizeof f);
      c->rbuf.erase(0, sizeof f);
      if (!one) g_io_thread_frames++;  // the I/O thread reads for a thread that does not wait
      handle_request(c, f);
      if (one) return true;
    }
    frame got;
    ssize_t n = ::recv(c->fd, &got, sizeof got, 0);
    if (n > 0) {
      // A record of another size is no frame of ours.
      if (static_cast<size_t>(n) == sizeof got) c->rbuf.append(reinterpret_cast<const char*>(&got), sizeof got);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Reads the ready connections of a thread endpoint (endpoint lock held).
void serve_endpoint(queue_endpoint& qe, bool one) {
  epoll_event ready[16];
  int n;
  if (qe.conns.size() == 1) {
    // The one connection is the one that woke the wait, or reads nothing.
    ready[0].data.fd = qe.conns.begin()->first;
    n = 1;
  } else {
    n = ::epoll_wait(qe.epfd, ready, 16, 0);
  }
  for (int i = 0; i < n; ++i) {
    int fd = ready[i].data.fd;
    auto it = qe.conns.find(fd);
    if (it == qe.conns.end()) continue;
    conn_ptr c = it->second;
    if (read_frames(c, one)) continue;
    qe.conns.erase(fd);
    ::epoll_ctl(qe.epfd, EPOLL_CTL_DEL, fd, nullptr);
    ::shutdown(fd, SHUT_RDWR);
  }
}

// Hands a sender's connection to the thread it serves (I/O thread).
void route_to_thread(const conn_ptr& c, const queue_ptr& q) {
  auto& e = ep();
  queue_endpoint& qe = *q->endpoint;
  {
    std::lock_guard<std::mutex> g(e.m);
    e.by_fd.erase(c->fd);
  }
  ::epoll_ctl(e.epfd, EPOLL_CTL_DEL, c->fd, nullptr);
  std::lock_guard<std::mutex> g(qe.m);
  if (qe.epfd < 0) qe.epfd = ::epoll_create1(EPOLL_CLOEXEC);
  if (qe.closed || qe.epfd < 0) {  // the thread is ending: its senders see the connection close
    ::shutdown(c->fd, SHUT_RDWR);
    return;
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.fd = c->fd;
  ::epoll_ctl(qe.epfd, EPOLL_CTL_ADD, c->fd, &ev);
  qe.conns[c->fd] = c;
  if (!qe.registered) {
    std::lock_guard<std::mutex> ge(e.m);
    qe.id = e.next_thread_id++;
    e.threads[qe.id] = q->endpoint;
  }
  if (qe.claims == 0 && !qe.armed) arm(qe);
}

void on_endpoint(uint64_t id) {
  std::shared_ptr<queue_endpoint> qe;
  {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.threads.find(id);
    if (it != e.threads.end()) qe = it->second.lock();
  }
  if (!qe) return;
  std::lock_guard<std::mutex> g(qe->m);
  qe->armed = false;  // one-shot
  // Its thread sleeps on it and reads it itself; it hands it back after.
  if (qe->closed || qe->claims > 0) return;
  serve_endpoint(*qe, false);
  arm(*qe);
}

void on_readable(int fd) {
  auto& e = ep();
  if (fd == e.listen_fd) {
    for (;;) {
      int cfd = ::accept4(e.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (cfd < 0) return;
      int32_t peer = 0;
      if (!same_user(cfd, &peer)) {  // only the same user may send
        ::close(cfd);
        continue;
      }
      auto c = std::make_shared<connection>();
      c->fd = cfd;
      c->peer_pid = peer;
      watch(c);
    }
  }
  conn_ptr c;
  {
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.by_fd.find(fd);
    if (it == e.by_fd.end()) return;
    c = it->second;
  }
  // Every frame waiting is taken in one call; the poll is level-triggered
  // and reports what arrives meanwhile.
  constexpr unsigned kBatch = 64;
  frame got[kBatch];
  iovec parts[kBatch];
  mmsghdr msgs[kBatch];
  bool gone = false;
  for (;;) {
    for (unsigned i = 0; i < kBatch; ++i) {
      parts[i] = {&got[i], sizeof(frame)};
      msgs[i] = {};
      msgs[i].msg_hdr.msg_iov = &parts[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = ::recvmmsg(fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
    if (n > 0) {
      for (int i = 0; i < n; ++i) {
        // A frame of another size is no frame of ours.
        if (msgs[i].msg_len == sizeof(frame) && !(msgs[i].msg_hdr.msg_flags & MSG_TRUNC))
          c->rbuf.append(reinterpret_cast<const char*>(&got[i]), sizeof(frame));
        else if (msgs[i].msg_len == 0)
          gone = true;
      }
      if (gone || static_cast<unsigned>(n) < kBatch) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone = true;  // end of stream or error: the peer is gone
    break;
  }
  // The frames are taken out before the connection may go to a thread's
  // endpoint, whose reader then starts from what is left.
  std::vector<frame> frames;
  while (c->rbuf.size() >= sizeof(frame)) {
    frame f;
    std::memcpy(&f, c->rbuf.data(), sizeof f);
    c->rbuf.erase(0, sizeof f);
    frames.push_back(f);
  }
  bool routed = false;
  for (const frame& f : frames) {
    g_io_thread_frames++;
    // A sending thread's link goes to the receiving thread before its first
    // message is handled: the sender's next message, sent once this one is
    // answered, then finds it there.
    if (!gone && !routed && f.kind == kSend && f.reserved == kThreadLink) {
      auto w = find_window(HbU32ToHwnd(f.hwnd));
      queue_ptr q = w && !w->destroyed ? w->queue : nullptr;
      if (q && q->alive) {
        route_to_thread(c, q);
        routed = true;
      }
    }
    handle_request(c, f);
  }
  if (gone) drop_connection(fd);
}

// How long a thread's endpoint stays with the thread after its message
// wait ended before the I/O thread reads for it again.
constexpr uint64_t kIdleArmMs = 20;

// Arms the endpoints whose threads have not come back to a message wait
// for a while (I/O thread).
void arm_idle_endpoints() {
  std::vector<std::shared_ptr<queue_endpoint>> all;
  {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    if (e.idle_endpoints <= 0) return;
    for (auto& [id, weak] : e.threads)
      if (auto qe = weak.lock()) all.push_back(std::move(qe));
  }
  const uint64_t now = real_ms();
  for (auto& qe : all) {
    std::lock_guard<std::mutex> g(qe->m);
    if (qe->idle_since && now - qe->idle_since >= kIdleArmMs && qe->claims == 0 && !qe->closed && !qe->armed)
      arm(*qe);
  }
}

// The I/O thread's end at a normal end of the process: the modules' detach
// then runs with no other process's message coming in.
constexpr uint64_t kStopTag = 1ull << 62;
constexpr auto kStopWait = std::chrono::seconds(2);
struct io_stop {
  int wake_fd = -1;
  std::mutex m;
  std::condition_variable cv;
  bool stopped = false;
};
io_stop& io_stopper() {
  static auto* s = new io_stop;
  return *s;
}

void stop_io_thread() {
  io_stop& s = io_stopper();
  const uint64_t one = 1;
  if (::write(s.wake_fd, &one, sizeof one) != sizeof one) return;
  std::unique_lock<std::mutex> g(s.m);
  s.cv.wait_for(g, kStopWait, [&] { return s.stopped; });
}

void io_loop() {
  auto& e = ep();
  epoll_event events[32];
  for (;;) {
    int idle;
    {
      std::lock_guard<std::mutex> g(e.m);
      idle = e.idle_endpoints;
    }
    int n = ::epoll_wait(e.epfd, events, 32, idle > 0 ? static_cast<int>(kIdleArmMs) : -1);
    arm_idle_endpoints();
    for (int i = 0; i < n; ++i) {
      uint64_t tag = events[i].data.u64;
      if (tag == kStopTag) {
        io_stop& s = io_stopper();
        std::lock_guard<std::mutex> g(s.m);
        s.stopped = true;
        s.cv.notify_all();
        return;
      }
      if (tag & kEndpointTag) on_endpoint(tag & ~kEndpointTag);
      else on_readable(static_cast<int>(tag));
    }
  }
}

conn_ptr connect_to(int32_t pid) {
  ipc_start();  // replies come back through this process's endpoint
  auto& e = ep();
  {
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.out_by_pid.find(pid);
    if (it != e.out_by_pid.end()) return it->second;
  }
  sockaddr_un addr;
  socklen_t len;
  if (!fill_address(pid, &addr, &len)) return nullptr;
  int fd = ::socket(AF_UNIX, kSocketType | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || !same_user(fd)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto c = std::make_shared<connection>();
  c->fd = fd;
  c->peer_pid = pid;
  {
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.out_by_pid.find(pid);
    if (it != e.out_by_pid.end()) return it->second;  // another thread was quicker
    e.out_by_pid[pid] = c;
  }
  watch(c);
  return c;
}

}  // namespace

namespace {

// Endpoints left by processes that ended without tidying up.
void sweep_dead_endpoints() {
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(runtime_dir(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() < 7 || name[0] != 'w' || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    std::string digits = name.substr(1, name.size() - 6);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    int32_t pid = static_cast<int32_t>(std::stol(digits));
    if (pid != this_pid() && !process_alive(pid)) ::unlink(entry.path().c_str());
  }
}

}  // namespace

void ipc_start() {
  static std::once_flag once;
  std::call_once(once, [] {
    sweep_dead_endpoints();
    auto& e = ep();
    e.epfd = ::epoll_create1(EPOLL_CLOEXEC);
    sockaddr_un addr;
    socklen_t len;
    int fd = ::socket(AF_UNIX, kSocketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && fill_address(this_pid(), &addr, &len)) {
      ::unlink(addr.sun_path);  // left by an earlier process with our pid
      // The runtime folder is private (0700); the socket is made so as well.
      bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                ::chmod(addr.sun_path, 0600) == 0 && ::listen(fd, 64) == 0;
      if (ok) {
        e.listen_fd = fd;
        e.path = addr.sun_path;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = static_cast<uint64_t>(fd);
        ::epoll_ctl(e.epfd, EPOLL_CTL_ADD, fd, &ev);
        std::atexit([] { ::unlink(ep().path.c_str()); });
      } else {
        ::close(fd);
      }
    }
    io_stop& stop = io_stopper();
    stop.wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop.wake_fd >= 0) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = kStopTag;
      if (::epoll_ctl(e.epfd, EPOLL_CTL_ADD, stop.wake_fd, &ev) == 0) stop_at_process_end(stop_io_thread);
    }
    std::thread(io_loop).detach();
  });
}

std::shared_ptr<queue_endpoint> endpoint_create() {
  // Its poll set is made with its first connection: most threads never get one.
  return std::make_shared<queue_endpoint>();
}

void endpoint_close(queue_endpoint& qe) {
  if (qe.id) {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    e.threads.erase(qe.id);
  }
  std::lock_guard<std::mutex> g(qe.m);
  if (qe.idle_since) {
    qe.idle_since = 0;
    std::lock_guard<std::mutex> ge(ep().m);
    ep().idle_endpoints--;
  }
  qe.closed = true;
  if (qe.registered) ::epoll_ctl(ep().epfd, EPOLL_CTL_DEL, qe.epfd, nullptr);
  qe.registered = qe.armed = false;
  for (auto& [fd, c] : qe.conns) ::shutdown(fd, SHUT_RDWR);
  qe.conns.clear();
}

int endpoint_claim(queue_endpoint& qe, bool expect_messages) {
  std::lock_guard<std::mutex> g(qe.m);
  if (qe.closed || qe.conns.empty()) return -1;
  ++qe.claims;
  // A wait for messages takes the endpoint from the I/O thread at once. A
  // wait for a reply rarely gets a message: it leaves the endpoint armed
  // (no system call), and should one come, the I/O thread, woken with it,
  // leaves it to this thread and stands back until the wait ends.
  if (expect_messages) disarm(qe);
  return qe.epfd;
}

void endpoint_read(queue_endpoint& qe) {
  std::lock_guard<std::mutex> g(qe.m);
  if (!qe.closed) serve_endpoint(qe, true);
}

void endpoint_release(queue_endpoint& qe) {
  std::lock_guard<std::mutex> g(qe.m);
  if (--qe.claims != 0 || qe.closed || qe.armed) return;
  // Counted once however many waits end before it is armed again.
  const bool counted = qe.idle_since != 0;
  qe.idle_since = real_ms();
  if (counted) return;
  std::lock_guard<std::mutex> ge(ep().m);
  ep().idle_endpoints++;
}

void endpoint_arm_now(queue_endpoint& qe) {
  std::lock_guard<std::mutex> g(qe.m);
  if (!qe.idle_since) return;
  if (qe.claims == 0 && !qe.closed && !qe.armed) arm(qe);
}

namespace {

// A sending thread's own connections, one per receiving thread: it writes
// its request and reads the reply itself, so no other thread stands
// between it and the answer.
struct thread_links {
  std::unordered_map<uint64_t, int> fd_by_thread;  // pid << 32 | tid
  uint64_t next_seq = 1;
  std::vector<uint64_t> active;                 // sends in progress, outermost first
  std::unordered_map<uint64_t, frame> early;    // replies read by a nested send
  ~thread_links() {
    for (auto& [key, fd] : fd_by_thread) ::close(fd);
  }
};
thread_local thread_links t_links;

uint64_t link_key(int32_t pid, int32_t tid) {
  return static_cast<uint64_t>(static_cast<uint32_t>(pid)) << 32 | static_cast<uint32_t>(tid);
}

int thread_connection(int32_t pid, int32_t tid) {
  auto it = t_links.fd_by_thread.find(link_key(pid, tid));
  if (it != t_links.fd_by_thread.end()) return it->second;
  sockaddr_un addr;
  socklen_t len;
  if (!fill_address(pid, &addr, &len)) return -1;
  int fd = ::socket(AF_UNIX, kSocketType | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || !same_user(fd)) {
    ::close(fd);
    return -1;
  }
  t_links.fd_by_thread[link_key(pid, tid)] = fd;
  return fd;
}

void forget_connection(int32_t pid, int32_t tid) {
  auto it = t_links.fd_by_thread.find(link_key(pid, tid));
  if (it == t_links.fd_by_thread.end()) return;
  ::close(it->second);
  t_links.fd_by_thread.erase(it);
}

bool write_all(int fd, const frame& f) {
  timed_frame_write timed;
  const char* p = reinterpret_cast<const char*>(&f);
  size_t left = sizeof f;
  while (left) {
    ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool read_frame(int fd, frame* f) {
  char* p = reinterpret_cast<char*>(f);
  size_t left = sizeof *f;
  while (left) {
    ssize_t n = ::recv(fd, p, left, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A frame already there, without waiting: 1 when read, 0 when none has
// come, -1 when the peer is gone.
int try_read_frame(int fd, frame* f) {
  for (;;) {
    ssize_t n = ::recv(fd, f, sizeof *f, MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(sizeof *f)) return 1;
    if (n > 0 || (n < 0 && errno == EINTR)) continue;  // a record of another size is no frame of ours
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;
  }
}

}  // namespace

bool ipc_linked(int32_t pid, int32_t tid) { return t_links.fd_by_thread.count(link_key(pid, tid)) != 0; }

bool ipc_send(const window_record& target, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
              UINT timeout_ms, LRESULT* result) {
  ipc_start();  // call-backs to this thread arrive through this process's endpoint
  const queue_ptr& q = current_queue();
  int fd = thread_connection(target.pid, target.tid);
  if (fd < 0) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
  frame f{};
  f.kind = kSend;
  f.flags = flags;
  f.seq = t_links.next_seq++;
  f.hwnd = target.handle;
  f.msg = msg;
  f.wparam = wparam;
  f.lparam = lparam;
  f.reserved = kThreadLink;
  bool serve = !(flags & SMTO_BLOCK);
  // Claimed before the request goes: the receiver's call-backs to this
  // thread are then read by this thread as it waits.
  endpoint_claim_scope claim(q, serve, false);
  if (!serve) endpoint_arm_now(*q->endpoint);  // this wait does not read it
  if (!write_all(fd, f)) {
    forget_connection(target.pid, target.tid);
    return fail(ERROR_INVALID_WINDOW_HANDLE, false);
  }
  t_links.active.push_back(f.seq);
  uint64_t deadline = timeout_ms == INFINITE ? 0 : real_ms() + timeout_ms;
  q->waiting++;
  frame answer{};
  DWORD error = 0;
  for (;;) {
    if (auto it = t_links.early.find(f.seq); it != t_links.early.end()) {
      answer = it->second;
      t_links.early.erase(it);
      break;
    }
    uint64_t gen = queue_generation(q);
    if (serve) handle_all_sent(q);
    if (auto it = t_links.early.find(f.seq); it != t_links.early.end()) continue;
    int wait = -1;
    if (deadline) {
      uint64_t now = real_ms();
      if (now >= deadline) {
        error = ERROR_TIMEOUT;
        break;
      }
      wait = static_cast<int>(std::min<uint64_t>(deadline - now, 0x7FFFFFFF));
    }
    frame got;
    int got_one = peer_ran_during_write() ? try_read_frame(fd, &got) : 0;
    if (!got_one) {
      // Messages sent to this thread meanwhile wake it too, unless SMTO_BLOCK.
      if (!sleep_queue(q, gen, serve, claim.fd(), fd, wait)) continue;
      got_one = read_frame(fd, &got) ? 1 : -1;
    }
    if (got_one < 0) {  // the receiver is gone
      forget_connection(target.pid, target.tid);
      error = ERROR_INVALID_WINDOW_HANDLE;
      break;
    }
    if (got.kind != kReply) continue;
    if (got.seq == f.seq) {
      answer = got;
      break;
    }
    // An outer send's reply, read by this nested one; late replies of
    // sends that gave up are dropped.
    if (std::find(t_links.active.begin(), t_links.active.end(), got.seq) != t_links.active.end())
      t_links.early[got.seq] = got;
  }
  q->waiting--;
  note_queue_checked(*q);
  t_links.active.pop_back();
  if (error) return fail(error, false);
  if (answer.flags != kOk)
    return fail(answer.flags == kHung      ? ERROR_TIMEOUT
                : answer.flags == kRefused ? ERROR_INVALID_PARAMETER
                                           : ERROR_INVALID_WINDOW_HANDLE,
                false);
  if (result) *result = static_cast<LRESULT>(answer.lparam);
  return true;
}

bool ipc_post(int32_t pid, uint32_t hwnd, int32_t tid, UINT msg, WPARAM wparam, LPARAM lparam, bool notify) {
  conn_ptr c = connect_to(pid);
  if (!c) return fail(hwnd ? ERROR_INVALID_WINDOW_HANDLE : kErrorInvalidThreadId, false);
  frame f{};
  f.kind = notify ? kNotify : hwnd ? kPost : kPostThread;
  f.hwnd = hwnd;
  f.tid = tid;
  f.msg = msg;
  f.wparam = wparam;
  f.lparam = lparam;
  if (!write_frame(*c, f)) {
    drop_connection(c->fd);
    return fail(ERROR_INVALID_WINDOW_HANDLE, false);
  }
  return true;
}

}  // namespace hb::win

WINBASEAPI DWORD HbIpcFramesReadByIoThread(void) { return hb::win::g_io_thread_frames.load(); }
