// Answers to senders of other processes: written into the sender's inbox
// when it has room, else kept beside the link and written by the I/O thread
// as soon as the sender reads (its inbox raises an event then), so that
// nobody waits for a sender that does not read.
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/clock.h"
#include "window/ipc_parts.h"

namespace hb::win {
namespace {

// The most answers kept for one sender. A thread waits for one answer per
// send it nests; a sender that keeps more from being written is not
// waiting for them, and loses its link.
constexpr size_t kMaxDeferredAnswers = 256;
// A sender's inbox whose lock another writer keeps raises no event, nor
// does a full socket: they are tried again after the first of these, twice
// as long each time nothing could be written, up to the second.
constexpr uint64_t kFirstRetryMs = 1;
constexpr uint64_t kLastRetryMs = 100;

// The links that keep answers, by the id their room event carries in the
// I/O thread's poll set; held here until their answers are written or
// their sender is gone (a link whose thread ended lives on for them).
struct deferring_links {
  std::mutex m;
  std::unordered_map<uint64_t, link_ptr> links;
  uint64_t next_id = 1;
};
deferring_links& deferring() {
  static auto* d = new deferring_links;  // lives to process exit, as the I/O thread does
  return *d;
}

// Writes what the link keeps, in order, while there is room (answers_m
// held).
void write_deferred(incoming_link& l) {
  while (!l.deferred.empty()) {
    switch (l.reply_to->write(l.deferred.front(), 0, nullptr, true)) {
      case inbox_ring::written::yes:
        l.deferred.pop_front();
        continue;
      case inbox_ring::written::gone:
        l.deferred.clear();
        return;
      default:
        return;
    }
  }
}

// The link's room event in the I/O thread's poll set (answers_m held).
void watch_for_room(const link_ptr& l) {
  auto& d = deferring();
  {
    std::lock_guard<std::mutex> g(d.m);
    l->room_watch = d.next_id++;
    d.links[l->room_watch] = l;
  }
  l->reply_to->watch_room(true);
  epoll_event ev{};
  // Each raise is seen: the event is never read, by nobody of the many
  // processes that may watch it.
  ev.events = EPOLLIN | EPOLLET;
  ev.data.u64 = kRoomTag | l->room_watch;
  ::epoll_ctl(io_poll_fd(), EPOLL_CTL_ADD, l->reply_to->room_fd(), &ev);
}

void stop_watching(incoming_link& l) {
  if (!l.room_watch) return;
  ::epoll_ctl(io_poll_fd(), EPOLL_CTL_DEL, l.reply_to->room_fd(), nullptr);
  l.reply_to->watch_room(false);
  link_ptr held;  // let go after the lock
  {
    auto& d = deferring();
    std::lock_guard<std::mutex> g(d.m);
    auto it = d.links.find(l.room_watch);
    if (it != d.links.end()) {
      held = std::move(it->second);
      d.links.erase(it);
    }
  }
  l.room_watch = 0;
  l.retry_at = 0;
}

// Writes what the link keeps (answers_m held). Once all went it stops
// watching, and a link whose thread ended lets go of its connection: its
// sender then hears of the end after its answers. Else the sender's inbox
// is full, and its reader raises the event; or another writer keeps its
// lock and the link's socket is full too, and it is tried again after a
// while. True when the I/O thread's timer changed.
bool flush(incoming_link& l) {
  if (l.gone.load()) l.deferred.clear();
  const size_t before = l.deferred.size();
  write_deferred(l);
  // Another writer keeps the sender's lock (stopped or stuck, which no
  // answer waits for): on the link itself, whose end the sender's I/O
  // thread watches and which it reads.
  if (!l.deferred.empty() && !l.reply_to->full_now())
    while (!l.deferred.empty() && send_frame(l.conn->fd, l.deferred.front()) == 1) l.deferred.pop_front();
  if (l.deferred.empty()) {
    stop_watching(l);
    if (l.closing && !l.gone.exchange(true)) ::shutdown(l.conn->fd, SHUT_RDWR);
    return false;
  }
  if (l.reply_to->full_now()) {
    l.retry_at = 0;
    l.retry_ms = kFirstRetryMs;
    return false;
  }
  l.retry_ms = l.deferred.size() < before ? kFirstRetryMs : std::min(l.retry_ms * 2, kLastRetryMs);
  l.retry_at = real_ms() + l.retry_ms;
  return true;
}

}  // namespace

bool answer_link(const link_ptr& l, const frame& f, bool now) {
  std::unique_lock<std::mutex> g(l->answers_m);
  if (l->gone.load()) return false;
  // A sender that reads again takes what waits first, and this at once.
  if (!l->deferred.empty()) write_deferred(*l);
  if (l->deferred.empty()) {
    bool woke = false;
    switch (l->reply_to->write(f, 0, &woke, now)) {
      case inbox_ring::written::yes:
        stop_watching(*l);
        if (l->closing && !l->gone.exchange(true)) ::shutdown(l->conn->fd, SHUT_RDWR);
        return woke;
      case inbox_ring::written::gone:
        return false;
      default:
        break;
    }
  }
  if (l->deferred.size() >= kMaxDeferredAnswers) {
    l->deferred.clear();
    l->gone = true;
    stop_watching(*l);
    g.unlock();
    refuse_connection(*l->conn);
    return false;
  }
  l->deferred.push_back(f);
  if (!l->room_watch) watch_for_room(l);
  // Room that came before the watch raised no event.
  if (flush(*l)) io_nudge();
  return false;
}

void close_link(const link_ptr& l) {
  {
    std::lock_guard<std::mutex> g(l->answers_m);
    if (!l->deferred.empty() && !l->gone.load()) {
      l->closing = true;
      return;
    }
    l->gone = true;
  }
  ::shutdown(l->conn->fd, SHUT_RDWR);
}

void drop_answers(incoming_link& l) {
  std::lock_guard<std::mutex> g(l.answers_m);
  l.gone = true;
  l.deferred.clear();
  stop_watching(l);
}

void answer_on_connection(const conn_ptr& c, const frame& f) {
  if (send_frame(c->fd, f) == 0) refuse_connection(*c);
}

void room_came(uint64_t id) {
  link_ptr l;
  {
    auto& d = deferring();
    std::lock_guard<std::mutex> g(d.m);
    auto it = d.links.find(id);
    if (it == d.links.end()) return;
    l = it->second;
  }
  std::lock_guard<std::mutex> g(l->answers_m);
  flush(*l);
}

uint64_t retry_deferred_answers() {
  std::vector<link_ptr> due;
  const uint64_t now = real_ms();
  uint64_t next = 0;
  {
    auto& d = deferring();
    std::lock_guard<std::mutex> g(d.m);
    for (auto& [id, l] : d.links) {
      const uint64_t at = l->retry_at.load();
      if (!at) continue;
      if (at <= now) due.push_back(l);
      else next = next ? std::min(next, at) : at;
    }
  }
  for (const link_ptr& l : due) {
    std::lock_guard<std::mutex> g(l->answers_m);
    flush(*l);
    const uint64_t at = l->retry_at.load();
    if (at) next = next ? std::min(next, at) : at;
  }
  return next;
}

}  // namespace hb::win
