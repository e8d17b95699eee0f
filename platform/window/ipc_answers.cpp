// Answers to senders of other processes: written into the sender's inbox
// when it has room, else kept beside the link and written by the I/O thread
// as room comes, so that nobody waits for a sender that does not read.
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/clock.h"
#include "window/ipc_parts.h"

namespace hb::win {
namespace {

// The most answers kept for one sender. A thread waits for one answer per
// send it nests; a sender that keeps more from being written is not
// waiting for them, and loses its link.
constexpr size_t kMaxDeferredAnswers = 256;
// The I/O thread tries again after the first of these, twice as long each
// time nothing could be written, up to the second.
constexpr uint64_t kFirstRetryMs = 1;
constexpr uint64_t kLastRetryMs = 100;

struct deferring_links {
  std::mutex m;
  std::vector<std::weak_ptr<incoming_link>> links;
};
deferring_links& deferring() {
  static auto* d = new deferring_links;  // lives to process exit, as the I/O thread does
  return *d;
}

// Writes what the link keeps, in order, while there is room (answers_m
// held); true when all went.
bool write_deferred(incoming_link& l) {
  while (!l.deferred.empty()) {
    switch (l.reply_to->write(l.deferred.front(), 0, nullptr, true)) {
      case inbox_ring::written::yes:
        l.deferred.pop_front();
        continue;
      case inbox_ring::written::full:
        return false;
      case inbox_ring::written::gone:
        l.deferred.clear();
        return true;
    }
  }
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
        return woke;
      case inbox_ring::written::gone:
        return false;
      case inbox_ring::written::full:
        break;
    }
  }
  if (l->deferred.size() >= kMaxDeferredAnswers) {
    l->deferred.clear();
    l->gone = true;
    g.unlock();
    refuse_connection(*l->conn);
    return false;
  }
  l->deferred.push_back(f);
  if (l->deferred.size() > 1) return false;  // the I/O thread has it already
  l->retry_ms = kFirstRetryMs;
  l->retry_at = real_ms() + kFirstRetryMs;
  g.unlock();
  {
    auto& d = deferring();
    std::lock_guard<std::mutex> dg(d.m);
    d.links.push_back(l);
  }
  io_nudge();
  return false;
}

void answer_on_connection(const conn_ptr& c, const frame& f) {
  if (send_frame(c->fd, f) == 0) refuse_connection(*c);
}

uint64_t retry_deferred_answers() {
  std::vector<link_ptr> links;
  {
    auto& d = deferring();
    std::lock_guard<std::mutex> g(d.m);
    if (d.links.empty()) return 0;
    for (auto& weak : d.links)
      if (auto l = weak.lock()) links.push_back(std::move(l));
    d.links.clear();
  }
  // A link that kept answers again after its last were written is here twice.
  std::sort(links.begin(), links.end());
  links.erase(std::unique(links.begin(), links.end()), links.end());
  const uint64_t now = real_ms();
  uint64_t next = 0;
  std::vector<link_ptr> waiting;
  for (const link_ptr& l : links) {
    std::lock_guard<std::mutex> g(l->answers_m);
    if (l->gone.load()) l->deferred.clear();
    if (l->deferred.empty()) continue;
    if (now >= l->retry_at) {
      const size_t before = l->deferred.size();
      if (write_deferred(*l)) continue;
      // Room came for some: the sender reads again, and soon for the rest.
      l->retry_ms = l->deferred.size() < before ? kFirstRetryMs : std::min(l->retry_ms * 2, kLastRetryMs);
      l->retry_at = now + l->retry_ms;
    }
    next = next ? std::min(next, l->retry_at) : l->retry_at;
    waiting.push_back(l);
  }
  if (!waiting.empty()) {
    auto& d = deferring();
    std::lock_guard<std::mutex> g(d.m);
    for (auto& l : waiting) d.links.push_back(l);
  }
  return next;
}

}  // namespace hb::win
