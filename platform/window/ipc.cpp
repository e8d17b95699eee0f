// Messages between processes of the root: the process's endpoint, its I/O
// thread, requests from other processes and posts to them.
#include "window/ipc.h"

#include <hb_testing.h>

#include <fcntl.h>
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
#include <vector>

#include "core/clock.h"
#include "core/peers.h"
#include "core/process_end.h"
#include "core/root.h"
#include "window/ipc_parts.h"
#include "window/ipc_socket.h"

namespace hb::win {

std::atomic<uint32_t> g_io_thread_frames{0};  // for tests
std::atomic<uint32_t> g_listener_rests{0};    // for tests

connection::~connection() {
  if (fd >= 0) ::close(fd);
}

namespace {

// Poll-set entries: thread endpoints carry kEndpointTag and their id
// (ipc_inbox.cpp), watched links kWatchTag and theirs, the stop kStopTag,
// the nudge kNudgeTag; connections and the listening socket carry their
// descriptor.
constexpr uint64_t kEndpointTag = 1ull << 63;
constexpr uint64_t kStopTag = 1ull << 62;
constexpr uint64_t kWatchTag = 1ull << 61;
constexpr uint64_t kNudgeTag = 1ull << 60;

// The most posts kept for a process whose connection is full, as the
// platform's quota of a thread's queue: a process that reads nothing then
// refuses more.
constexpr size_t kMaxKeptPosts = 10000;

// How long the listener rests when the process has no descriptor left for
// a connection: the level-triggered poll would otherwise report the same
// waiting connection at once, again and again.
constexpr uint64_t kListenerRestMs = 100;

// A link of a thread of this process to a thread of another, whose
// connection the I/O thread watches for its end.
struct link_watch {
  int fd;
  std::weak_ptr<queue_endpoint> owner;
  std::weak_ptr<outgoing_link> link;
};

struct endpoint {
  std::mutex m;
  int epfd = -1;
  int listen_fd = -1;
  std::string path;
  std::unordered_map<int, conn_ptr> by_fd;
  std::unordered_map<int32_t, conn_ptr> out_by_pid;  // posts
  std::unordered_map<uint64_t, std::weak_ptr<queue_endpoint>> threads;  // by id
  uint64_t next_thread_id = 1;
  std::unordered_map<uint64_t, link_watch> watches;  // by id
  uint64_t next_watch_id = 1;
  int idle_endpoints = 0;  // left unarmed after a message wait (queue_endpoint::idle_since)
  int nudge_fd = -1;       // wakes the I/O thread to look at its timers again
  uint64_t listener_back_at = 0;  // real ms; 0: the listener is in the poll set
};
endpoint& ep() {
  static auto* e = new endpoint;  // lives to process exit, as its thread does
  return *e;
}

// A connection in the poll set: what comes on it, and room for the posts
// it keeps when room_for_posts.
void watch(const conn_ptr& c, int op = EPOLL_CTL_ADD, bool room_for_posts = false) {
  auto& e = ep();
  if (op == EPOLL_CTL_ADD) {
    std::lock_guard<std::mutex> g(e.m);
    e.by_fd[c->fd] = c;
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP | (room_for_posts ? static_cast<uint32_t>(EPOLLOUT) : 0u);
  ev.data.u64 = static_cast<uint64_t>(c->fd);
  ::epoll_ctl(e.epfd, op, c->fd, &ev);
}

conn_ptr connection_of(int fd) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  auto it = e.by_fd.find(fd);
  return it == e.by_fd.end() ? nullptr : it->second;
}

// Writes the posts a connection keeps while its socket has room (posts_m
// held); false when the peer is gone.
bool write_kept_posts(connection& c) {
  while (!c.posts.empty()) {
    const int r = send_frame(c.fd, c.posts.front());
    if (r == 0) return true;
    if (r < 0) {
      c.posts.clear();
      return false;
    }
    c.posts.pop_front();
  }
  return true;
}

void on_room_for_posts(int fd) {
  conn_ptr c = connection_of(fd);
  if (!c) return;
  std::lock_guard<std::mutex> g(c->posts_m);
  if (write_kept_posts(*c) && c->posts.empty()) watch(c, EPOLL_CTL_MOD, false);
}

// A sender's link ends with its connection: its thread forgets it, and
// answers that wait for room in its inbox are dropped.
void unlink_sender(const conn_ptr& c) {
  if (auto l = c->link.lock()) drop_answers(*l);
  auto qe = c->linked.lock();
  if (!qe) return;
  link_ptr gone;  // let go after the lock
  std::lock_guard<std::mutex> g(qe->m);
  auto it = qe->links.find(c->linked_tid);
  if (it != qe->links.end() && it->second->conn == c) {
    gone = std::move(it->second);
    gone->gone = true;
    qe->links.erase(it);
  }
}

void drop_connection(int fd) {
  auto& e = ep();
  conn_ptr c;
  {
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.by_fd.find(fd);
    if (it == e.by_fd.end()) return;
    c = it->second;
    e.by_fd.erase(it);
    for (auto o = e.out_by_pid.begin(); o != e.out_by_pid.end();) {
      if (o->second == c) o = e.out_by_pid.erase(o);
      else ++o;
    }
    ::epoll_ctl(e.epfd, EPOLL_CTL_DEL, fd, nullptr);
    ::shutdown(fd, SHUT_RDWR);
  }
  unlink_sender(c);
}

// An answer, written at once or deferred (answer_link); now: on the I/O
// thread or under a lock, where not even a lock in use is waited for.
bool reply(const reply_path& to, uint64_t seq, uint16_t status, LRESULT result, bool now) {
  frame f{};
  f.kind = kReply;
  f.flags = status;
  f.seq = seq;
  f.lparam = result;
  if (to.link) {
    f.token = to.link->token;
    return answer_link(to.link, f, now);
  }
  answer_on_connection(to.conn, f);
  return false;
}

// A send that opens a link (I/O thread): the receiving thread takes the
// sender's inbox and answers with its own, then the send is handled as
// any other. False when the thread cannot take it (it is ending).
bool link_to_thread(const conn_ptr& c, const queue_ptr& q, const frame& f, ring_ptr sender_inbox) {
  queue_endpoint& qe = *q->endpoint;
  auto l = std::make_shared<incoming_link>();
  l->pid = c->peer_pid;
  l->tid = f.tid;
  l->token = f.token;
  l->reply_to = std::move(sender_inbox);
  l->conn = c;
  frame_fds inbox;
  {
    std::lock_guard<std::mutex> g(qe.m);
    if (qe.closed || !ensure_inbox(qe)) return false;
    qe.links[f.tid] = l;  // a thread linking again replaces its old link
    if (!qe.id) io_add_thread(q->endpoint);
    // A busy thread's senders are read for by the I/O thread.
    if (qe.claims == 0 && !qe.armed) arm(qe);
    inbox = qe.inbox->descriptors();
  }
  c->linked = q->endpoint;
  c->linked_tid = f.tid;
  c->link = l;
  // The message is in the thread's queue (or answered) before its sender
  // learns that the link is open.
  frame request = f;
  request.kind = kSend;
  handle_request(reply_path{nullptr, l}, request);
  frame answer{};
  answer.kind = kLinked;
  answer.seq = f.seq;
  answer.token = f.token;
  // A sender that is gone: its connection's end says so. One that does not
  // read its connection loses it.
  if (send_frame(c->fd, answer, &inbox) == 0) refuse_connection(*c);
  return true;
}

void handle_link_send(const conn_ptr& c, const frame& f, const frame_fds& passed) {
  auto w = find_window(HbU32ToHwnd(f.hwnd));
  queue_ptr q = w && !w->destroyed ? w->queue : nullptr;
  ring_ptr sender_inbox = inbox_ring::open(passed);
  if (sender_inbox && q && q->alive && link_to_thread(c, q, f, std::move(sender_inbox))) return;
  reply(reply_path{c, nullptr}, f.seq, kNoWindow, 0, true);
}

// The link a send on a link's connection belongs to; null when its thread
// let go of it.
link_ptr link_of(const connection& c, const frame& f) {
  auto qe = c.linked.lock();
  if (!qe || f.kind != kSend || f.tid != c.linked_tid) return nullptr;
  std::lock_guard<std::mutex> g(qe->m);
  link_ptr l = find_link(*qe, f.tid, f.token);
  return l && l->conn.get() == &c ? l : nullptr;
}

// Reads what a connection holds, a batch at a time, each frame with the
// descriptors that came with it.
bool read_connection(int fd, std::vector<std::pair<frame, frame_fds>>& out) {
  constexpr unsigned kBatch = 16;
  frame got[kBatch];
  iovec parts[kBatch];
  mmsghdr msgs[kBatch];
  alignas(cmsghdr) char control[kBatch][CMSG_SPACE((kFrameFds + 1) * sizeof(int))];
  for (;;) {
    for (unsigned i = 0; i < kBatch; ++i) {
      parts[i] = {&got[i], sizeof(frame)};
      msgs[i] = {};
      msgs[i].msg_hdr.msg_iov = &parts[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
      msgs[i].msg_hdr.msg_control = control[i];
      msgs[i].msg_hdr.msg_controllen = sizeof control[i];
    }
    const int n = ::recvmmsg(fd, msgs, kBatch, MSG_DONTWAIT | MSG_CMSG_CLOEXEC, nullptr);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    for (int i = 0; i < n; ++i) {
      frame_fds passed;
      msghdr& m = msgs[i].msg_hdr;
      take_passed_fds(m, &passed);
      if (msgs[i].msg_len == 0) {  // end of the connection
        passed.close_all();
        return false;
      }
      // A frame of another size is no frame of ours.
      if (msgs[i].msg_len == sizeof(frame) && !(m.msg_flags & MSG_TRUNC)) out.emplace_back(got[i], passed);
      else passed.close_all();
    }
    if (static_cast<unsigned>(n) < kBatch) return true;
  }
}

// Out of descriptors: the listener leaves the poll set for a while, and the
// processes that connect meanwhile wait in its backlog or give up.
void rest_listener() {
  auto& e = ep();
  ::epoll_ctl(e.epfd, EPOLL_CTL_DEL, e.listen_fd, nullptr);
  std::lock_guard<std::mutex> g(e.m);
  e.listener_back_at = real_ms() + kListenerRestMs;
  g_listener_rests++;
}

// The listener back in the poll set once its rest is over; the ms to wait
// until then (-1: it is not resting).
int listener_rest_left() {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  if (!e.listener_back_at) return -1;
  const uint64_t now = real_ms();
  if (now < e.listener_back_at) return static_cast<int>(e.listener_back_at - now);
  e.listener_back_at = 0;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = static_cast<uint64_t>(e.listen_fd);
  ::epoll_ctl(e.epfd, EPOLL_CTL_ADD, e.listen_fd, &ev);
  return -1;
}

void on_readable(int fd) {
  auto& e = ep();
  if (fd == e.listen_fd) {
    for (;;) {
      int cfd = ::accept4(e.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (cfd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
      if (cfd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) rest_listener();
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
  std::vector<std::pair<frame, frame_fds>> frames;
  const bool open = read_connection(fd, frames);
  for (auto& [f, passed] : frames) {
    g_io_thread_frames++;
    if (f.kind == kLinkSend && open) {
      handle_link_send(c, f, passed);
      continue;
    }
    passed.close_all();
    if (f.kind == kLinkSend) continue;
    // A link's send that found the lock of the thread's inbox held by a
    // writer that did not let go: answered through the link as any other.
    if (c->linked_tid) {
      if (link_ptr l = link_of(*c, f)) handle_request(reply_path{nullptr, l}, f);
      continue;
    }
    handle_request(reply_path{c, nullptr}, f);
  }
  if (!open) drop_connection(fd);
}

void on_connection(int fd, uint32_t events) {
  if (events & EPOLLOUT) on_room_for_posts(fd);
  if (events & ~static_cast<uint32_t>(EPOLLOUT)) on_readable(fd);
}

// A watched link's connection: answers that found the owner's inbox
// locked by a writer that did not let go come on it, and are handed to the
// owner; once it ended the link is let go, by its owner if it may be
// writing to it.
void on_watch(uint64_t id) {
  link_watch w;
  {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.watches.find(id);
    if (it == e.watches.end()) return;
    w = it->second;
  }
  out_link_ptr link = w.link.lock();
  auto owner = w.owner.lock();
  if (link) {
    std::lock_guard<std::mutex> g(link->release_m);  // the descriptor stays open meanwhile
    if (link->conn.load() != w.fd) return;
    frame f;
    int got;
    while ((got = recv_frame(w.fd, &f, true)) == 1)
      if (owner && f.kind == kReply && f.token == link->token) relay_reply(*owner, f);
    if (got == 0) return;
  }
  {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    e.watches.erase(id);
    ::epoll_ctl(e.epfd, EPOLL_CTL_DEL, w.fd, nullptr);
  }
  if (!link) return;
  // Marked first: the owner's sends to the link look at the mark.
  link->ended.store(true);
  if (owner) link_ended(*owner, link);
  else link->release();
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
  qe->inbox->disarm_events();
  // Its thread waits and reads it itself; it hands it back after.
  if (qe->closed || qe->claims > 0) return;
  serve_inbox(*qe);
  arm(*qe);
}

// How long a thread's inbox stays with the thread after its message wait
// ended before the I/O thread reads for it again.
constexpr uint64_t kIdleArmMs = 20;

// Arms the inboxes whose threads have not come back to a message wait for
// a while (I/O thread).
void arm_idle_endpoints() {
  std::vector<std::shared_ptr<queue_endpoint>> all;
  {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    if (e.idle_endpoints <= 0) return;
    for (auto& [id, weak] : e.threads)
      if (auto qe = weak.lock()) all.push_back(std::move(qe));
  }
  const uint64_t now = coarse_ms();
  for (auto& qe : all) {
    std::lock_guard<std::mutex> g(qe->m);
    if (qe->idle_since && now - qe->idle_since >= kIdleArmMs && qe->claims == 0 && !qe->closed && !qe->armed &&
        qe->inbox)
      arm(*qe);
  }
}

// The I/O thread's end at a normal end of the process: the modules' detach
// then runs with no other process's message coming in.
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

// The poll's time-out: the soonest of the idle endpoints' arming, the
// deferred answers' next try and the listener's return (-1: none).
int next_timer_ms(uint64_t answers_at) {
  int wait = listener_rest_left();
  auto sooner = [&](int ms) { wait = wait < 0 ? ms : std::min(wait, ms); };
  {
    auto& e = ep();
    std::lock_guard<std::mutex> g(e.m);
    if (e.idle_endpoints > 0) sooner(static_cast<int>(kIdleArmMs));
  }
  if (answers_at) {
    const uint64_t now = real_ms();
    sooner(answers_at > now ? static_cast<int>(std::min<uint64_t>(answers_at - now, INT32_MAX)) : 0);
  }
  return wait;
}

void io_loop() {
  auto& e = ep();
  epoll_event events[32];
  for (;;) {
    const int n = ::epoll_wait(e.epfd, events, 32, next_timer_ms(retry_deferred_answers()));
    arm_idle_endpoints();
    for (int i = 0; i < n; ++i) {
      uint64_t tag = events[i].data.u64;
      if (tag == kNudgeTag) {
        uint64_t count;
        [[maybe_unused]] ssize_t r = ::read(e.nudge_fd, &count, sizeof count);
        continue;
      }
      if (tag == kStopTag) {
        io_stop& s = io_stopper();
        std::lock_guard<std::mutex> g(s.m);
        s.stopped = true;
        s.cv.notify_all();
        return;
      }
      if (tag & kEndpointTag) on_endpoint(tag & ~kEndpointTag);
      else if (tag & kWatchTag) on_watch(tag & ~kWatchTag);
      else if (tag & kRoomTag) room_came(tag & ~kRoomTag);
      else on_connection(static_cast<int>(tag), events[i].events);
    }
  }
}

// This process's connection to another for posts, made without waiting;
// null when there is none: *busy when its backlog is full (a process that
// takes no connection now), else it is gone.
conn_ptr connect_to(int32_t pid, bool* busy) {
  ipc_start();
  auto& e = ep();
  {
    std::lock_guard<std::mutex> g(e.m);
    auto it = e.out_by_pid.find(pid);
    if (it != e.out_by_pid.end()) return it->second;
  }
  int fd = connect_to_process(pid, 0);
  if (fd < 0) {
    *busy = errno == EAGAIN;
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

// Endpoints left by processes that ended without tidying up. An endpoint
// named by a pid that this pid namespace does not know may be a live
// process's of another: it stays while a process that names itself so
// holds its life file. One named by a pid and a start time (see
// ipc_start) goes once that process has ended.
void sweep_dead_endpoints() {
  keep_life_file();  // so that this process's own endpoint is left alone elsewhere
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(runtime_dir(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() < 7 || name[0] != 'w' || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    std::string digits = name.substr(1, name.size() - 6);
    const size_t dash = digits.find('-');
    const std::string pid_digits = digits.substr(0, dash);
    const std::string start_digits = dash == std::string::npos ? std::string() : digits.substr(dash + 1);
    auto number = [](const std::string& d) {
      return !d.empty() && d.size() <= 19 && d.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!number(pid_digits) || (dash != std::string::npos && !number(start_digits))) continue;
    int32_t pid = static_cast<int32_t>(std::stol(pid_digits));
    if (dash != std::string::npos) {
      const uint64_t started = std::stoull(start_digits);
      if (!(pid == this_pid() && started == own_start_time()) && !peer_alive(pid, started))
        ::unlink(entry.path().c_str());
      continue;
    }
    if (pid != this_pid() && !process_alive(pid) && !other_life_held(pid, process_start_time(pid)))
      ::unlink(entry.path().c_str());
  }
}

// Whether a live process other than this one listens at the address: one
// of another pid namespace that names itself by this process's pid. What an
// ended process of this pid left refuses connections.
bool listened_by_another(const sockaddr_un& addr, socklen_t len) {
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool other = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
    // The listener as this namespace names it: 0 when it cannot, this pid
    // when an ended process of this pid made it (a forked child of that
    // one may keep it open).
    ucred cred{};
    socklen_t n = sizeof cred;
    other = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) != 0 || cred.pid != this_pid();
  } else if (errno == EAGAIN) {
    // A listener that takes no connections now (stopped, say): another
    // namespace's while a process that names itself so holds its life file.
    other = other_life_held(this_pid(), own_start_time());
  }
  ::close(fd);
  return other;
}

// Binds the socket at the address. A socket an ended process left there is
// replaced; a live process's of another pid namespace is not.
bool bind_endpoint(int fd, const sockaddr_un& addr, socklen_t len) {
  const auto* at = reinterpret_cast<const sockaddr*>(&addr);
  if (::bind(fd, at, len) == 0) return true;
  if (errno != EADDRINUSE || listened_by_another(addr, len)) return false;
  ::unlink(addr.sun_path);
  return ::bind(fd, at, len) == 0;
}

}  // namespace

int io_poll_fd() { return ep().epfd; }

void io_nudge() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(ep().nudge_fd, &one, sizeof one);  // full only when raised already
}

void refuse_connection(connection& c) { ::shutdown(c.fd, SHUT_RDWR); }

void io_add_thread(const std::shared_ptr<queue_endpoint>& qe) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  qe->id = e.next_thread_id++;
  e.threads[qe->id] = qe;
}

void io_forget_thread(uint64_t id) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  e.threads.erase(id);
}

void io_count_idle(int delta) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  e.idle_endpoints += delta;
}

uint64_t io_watch_link(const out_link_ptr& link, const std::shared_ptr<queue_endpoint>& owner) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  const uint64_t id = e.next_watch_id++;
  const int fd = link->conn.load();
  e.watches[id] = link_watch{fd, owner, link};
  // Once the link is open, only answers that found the owner's inbox locked
  // come on it, and its end.
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.u64 = kWatchTag | id;
  ::epoll_ctl(e.epfd, EPOLL_CTL_ADD, fd, &ev);
  return id;
}

void io_forget_link(uint64_t watch) {
  auto& e = ep();
  std::lock_guard<std::mutex> g(e.m);
  auto it = e.watches.find(watch);
  if (it == e.watches.end()) return;
  ::epoll_ctl(e.epfd, EPOLL_CTL_DEL, it->second.fd, nullptr);
  e.watches.erase(it);
}

// A message of another process as this process hands it to a thread.
sent_ptr remote_message(const reply_path& to, const frame& f) {
  auto sm = std::make_shared<sent_message>();
  sm->hwnd = HbU32ToHwnd(f.hwnd);
  sm->msg = f.msg;
  sm->wparam = static_cast<WPARAM>(f.wparam);
  sm->lparam = static_cast<LPARAM>(f.lparam);
  sm->notify_only = f.kind == kNotify;
  sm->sender_pid = to.link ? to.link->pid : to.conn->peer_pid;
  if (f.kind == kSend) {
    if (to.link) sm->reply_link = to.link;
    else sm->reply_conn = to.conn;
    sm->reply_seq = f.seq;
  }
  return sm;
}

void take_request(const queue_ptr& q, const link_ptr& l, const frame& f) {
  const reply_path to{nullptr, l};
  if (carries_pointers(f.msg)) reply(to, f.seq, kRefused, 0, false);
  else if (!deliver_sent(q, remote_message(to, f))) reply(to, f.seq, kNoWindow, 0, false);
}

void handle_request(const reply_path& to, const frame& f) {
  HWND hwnd = HbU32ToHwnd(f.hwnd);
  if (f.kind != kReply && carries_pointers(f.msg)) {
    if (f.kind == kSend) reply(to, f.seq, kRefused, 0, true);
    return;
  }
  switch (f.kind) {
    case kSend:
    case kNotify: {
      auto w = find_window(hwnd);
      queue_ptr q = w && !w->destroyed ? w->queue : nullptr;
      if (!q) {
        if (f.kind == kSend) reply(to, f.seq, kNoWindow, 0, true);
        return;
      }
      if (f.kind == kSend && (f.flags & SMTO_ABORTIFHUNG) && queue_hung(*q)) {
        reply(to, f.seq, kHung, 0, true);
        return;
      }
      if (!deliver_sent(q, remote_message(to, f)) && f.kind == kSend) reply(to, f.seq, kNoWindow, 0, true);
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
    default:
      return;  // replies travel to the sender's own inbox (ipc_send)
  }
}

bool ipc_answer(const sent_message& sm, LRESULT result, bool failed) {
  const reply_path to{std::static_pointer_cast<connection>(sm.reply_conn),
                      std::static_pointer_cast<incoming_link>(sm.reply_link)};
  return reply(to, sm.reply_seq, failed ? kNoWindow : kOk, result, false);
}

void ipc_start() {
  // Asked on every send: once started, one load.
  static std::atomic<bool> started{false};
  if (started.load(std::memory_order_acquire)) return;
  static std::once_flag once;
  std::call_once(once, [] {
    sweep_dead_endpoints();
    auto& e = ep();
    e.epfd = ::epoll_create1(EPOLL_CLOEXEC);
    sockaddr_un addr;
    socklen_t len;
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The endpoint peers find by this pid, unless a live process of another
    // pid namespace that shares the root listens there: that one is left
    // alone, and this process listens by its pid and start time instead.
    bool bound = fd >= 0 && endpoint_address(this_pid(), &addr, &len) && bind_endpoint(fd, addr, len);
    if (!bound && fd >= 0)
      bound = endpoint_address(this_pid(), &addr, &len, own_start_time()) && bind_endpoint(fd, addr, len);
    // The runtime folder is private (0700); the socket is made so as well.
    if (bound && ::chmod(addr.sun_path, 0600) == 0 && ::listen(fd, 64) == 0) {
      e.listen_fd = fd;
      e.path = addr.sun_path;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = static_cast<uint64_t>(fd);
      ::epoll_ctl(e.epfd, EPOLL_CTL_ADD, fd, &ev);
      std::atexit([] { ::unlink(ep().path.c_str()); });
    } else if (fd >= 0) {
      if (bound) ::unlink(addr.sun_path);
      ::close(fd);  // no endpoint: peers reach this process by no name
    }
    e.nudge_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (e.nudge_fd >= 0) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = kNudgeTag;
      ::epoll_ctl(e.epfd, EPOLL_CTL_ADD, e.nudge_fd, &ev);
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
    started.store(true, std::memory_order_release);
  });
}

bool ipc_post(int32_t pid, uint32_t hwnd, int32_t tid, UINT msg, WPARAM wparam, LPARAM lparam, bool notify) {
  const DWORD no_target = hwnd ? ERROR_INVALID_WINDOW_HANDLE : kErrorInvalidThreadId;
  bool busy = false;
  conn_ptr c = connect_to(pid, &busy);
  if (!c) return fail(busy ? ERROR_NOT_ENOUGH_QUOTA : no_target, false);
  frame f{};
  f.kind = notify ? kNotify : hwnd ? kPost : kPostThread;
  f.hwnd = hwnd;
  f.tid = tid;
  f.msg = msg;
  f.wparam = wparam;
  f.lparam = lparam;
  // A post never waits: one that finds the socket full is kept, in order,
  // for the I/O thread to write as room comes; a process that reads nothing
  // (stopped, or its I/O thread held up) refuses posts beyond the quota.
  std::unique_lock<std::mutex> g(c->posts_m);
  if (c->posts.empty()) {
    switch (send_frame(c->fd, f)) {
      case 1:
        return true;
      case 0:
        break;
      default:
        g.unlock();
        drop_connection(c->fd);
        return fail(no_target, false);
    }
  }
  if (c->posts.size() >= kMaxKeptPosts) return fail(ERROR_NOT_ENOUGH_QUOTA, false);
  c->posts.push_back(f);
  if (c->posts.size() == 1) watch(c, EPOLL_CTL_MOD, true);
  return true;
}

}  // namespace hb::win

WINBASEAPI DWORD HbIpcFramesReadByIoThread(void) { return hb::win::g_io_thread_frames.load(); }
WINBASEAPI DWORD HbIpcListenerRests(void) { return hb::win::g_listener_rests.load(); }
