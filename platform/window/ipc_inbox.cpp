// A thread's inbox for other processes: who reads it when, the owner's
// sleep on it, and what comes there.
#include <sys/epoll.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "core/clock.h"
#include "window/ipc.h"
#include "window/ipc_parts.h"

namespace hb::win {
namespace {

// Poll-set entries of thread endpoints carry this bit and their id.
constexpr uint64_t kEndpointTag = 1ull << 63;

void disarm(queue_endpoint& qe) {
  if (!qe.armed) return;
  qe.inbox->disarm_events();
  epoll_event ev{};
  ev.data.u64 = kEndpointTag | qe.id;
  ::epoll_ctl(io_poll_fd(), EPOLL_CTL_MOD, qe.inbox->event_fd(), &ev);
  qe.armed = false;
}

// The most frames the I/O thread takes for a thread in one turn.
constexpr int kFramesPerTurn = 64;

}  // namespace

bool ensure_inbox(queue_endpoint& qe) {
  if (qe.inbox) return true;
  if (qe.closed) return false;
  qe.inbox = inbox_ring::create();
  qe.ring = qe.inbox.get();
  return qe.inbox != nullptr;
}

void arm(queue_endpoint& qe) {
  if (qe.idle_since) {
    qe.idle_since = 0;
    io_count_idle(-1);
  }
  qe.inbox->arm_events();
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.u64 = kEndpointTag | qe.id;
  ::epoll_ctl(io_poll_fd(), qe.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, qe.inbox->event_fd(), &ev);
  qe.registered = qe.armed = true;
}

link_ptr find_link(queue_endpoint& qe, int32_t tid, uint64_t token) {
  auto it = qe.links.find(tid);
  return it != qe.links.end() && it->second->token == token ? it->second : nullptr;
}

void serve_inbox(queue_endpoint& qe) {
  frame f;
  for (int n = 0; n < kFramesPerTurn && qe.inbox->try_read(&f); ++n) {
    // Replies are the owner's, who is not waiting for them now.
    if (f.kind != kSend) continue;
    g_io_thread_frames++;
    if (link_ptr l = find_link(qe, f.tid, f.token)) handle_request(reply_path{nullptr, l}, f);
  }
}

void outgoing_link::release() {
  std::lock_guard<std::mutex> g(release_m);
  const int fd = conn.exchange(-1);
  if (fd < 0) return;
  io_forget_link(watch);
  ::close(fd);
  inbox.reset();
}

void link_ended(queue_endpoint& qe, const out_link_ptr& link) {
  bool owners = false;
  {
    std::lock_guard<std::mutex> g(qe.m);
    // An owner that does not wait writes to no link now.
    owners = qe.claims > 0 && !qe.closed;
    if (owners) {
      qe.ended_links.push_back(link);
      qe.ended_any.store(true);
    }
  }
  if (!owners) {
    link->release();
    return;
  }
  // A send waiting for that peer hears of it; no frame, so that neither a
  // full inbox nor a peer holding its lock can keep the news from it.
  if (inbox_ring* inbox = qe.ring.load()) inbox->kick();
}

void release_ended_links(queue_endpoint& qe) {
  std::vector<out_link_ptr> ended;
  {
    std::lock_guard<std::mutex> g(qe.m);
    ended.swap(qe.ended_links);
    qe.ended_any.store(false);
  }
  for (auto& link : ended) link->release();
}

void relay_reply(queue_endpoint& qe, const frame& f) {
  {
    std::lock_guard<std::mutex> g(qe.m);
    if (qe.closed) return;
    qe.relayed.push_back(f);
    qe.relayed_any.store(true);
  }
  // Without the inbox's lock, which another writer holds.
  if (inbox_ring* inbox = qe.ring.load()) inbox->kick();
}

void take_relayed(queue_endpoint& qe) {
  std::vector<frame> got;
  {
    std::lock_guard<std::mutex> g(qe.m);
    got.swap(qe.relayed);
    qe.relayed_any.store(false);
  }
  for (const frame& f : got) note_reply(f);
}

void endpoint_tidy(queue_endpoint& qe) {
  if (qe.ended_any.load(std::memory_order_relaxed)) release_ended_links(qe);
  if (qe.relayed_any.load(std::memory_order_relaxed)) take_relayed(qe);
}

std::shared_ptr<queue_endpoint> endpoint_create() {
  // Its inbox is made with its first link: most threads never get one.
  return std::make_shared<queue_endpoint>();
}

void endpoint_close(queue_endpoint& qe) {
  if (qe.id) io_forget_thread(qe.id);
  std::vector<std::pair<link_ptr, frame>> unanswered;
  std::unordered_map<int32_t, link_ptr> links;
  {
    std::lock_guard<std::mutex> g(qe.m);
    if (qe.idle_since) {
      qe.idle_since = 0;
      io_count_idle(-1);
    }
    qe.closed = true;
    if (qe.registered) ::epoll_ctl(io_poll_fd(), EPOLL_CTL_DEL, qe.inbox->event_fd(), nullptr);
    qe.registered = qe.armed = false;
    if (qe.inbox) {
      // Its senders' later writes fail; what came and was not read is
      // answered: the thread is gone.
      qe.inbox->close();
      frame f;
      while (qe.inbox->try_read(&f))
        if (f.kind == kSend)
          if (link_ptr l = find_link(qe, f.tid, f.token)) unanswered.emplace_back(l, f);
    }
    links.swap(qe.links);
  }
  // Kept beside the link where there is no room; each sender's process sees
  // its link end once the answers it has coming are written.
  for (auto& [l, f] : unanswered) {
    frame r{};
    r.kind = kReply;
    r.flags = kNoWindow;
    r.seq = f.seq;
    r.token = l->token;
    answer_link(l, r, true);
  }
  for (auto& [tid, l] : links) close_link(l);
  release_ended_links(qe);
}

inbox_ring* endpoint_claim(queue_endpoint& qe, bool expect_messages) {
  std::lock_guard<std::mutex> g(qe.m);
  if (qe.closed || !qe.inbox) return nullptr;
  ++qe.claims;
  // A wait for messages takes the inbox from the I/O thread at once. A
  // wait for a reply rarely gets a message: it leaves the inbox armed (no
  // system call), and should anything come, the I/O thread, woken with it,
  // leaves it to this thread and stands back until the wait ends.
  if (expect_messages) disarm(qe);
  return qe.inbox.get();
}

inbox_ring* claim_inbox(queue_endpoint& qe) {
  std::lock_guard<std::mutex> g(qe.m);
  if (!ensure_inbox(qe)) return nullptr;
  ++qe.claims;
  return qe.inbox.get();
}

void endpoint_release(queue_endpoint& qe) {
  std::vector<out_link_ptr> ended;
  {
    std::lock_guard<std::mutex> g(qe.m);
    if (--qe.claims == 0 && !qe.ended_links.empty()) {
      ended.swap(qe.ended_links);
      qe.ended_any.store(false);
    }
    // Only an inbox that senders write to needs reading while its owner is
    // busy; counted once however many waits end before it is armed again.
    if (qe.claims == 0 && !qe.closed && !qe.armed && !qe.links.empty()) {
      const bool counted = qe.idle_since != 0;
      qe.idle_since = coarse_ms();
      if (!counted) io_count_idle(1);
    }
  }
  for (auto& link : ended) link->release();
}

void endpoint_arm_now(queue_endpoint& qe) {
  std::lock_guard<std::mutex> g(qe.m);
  if (!qe.idle_since) return;
  if (qe.claims == 0 && !qe.closed && !qe.armed) arm(qe);
}

bool endpoint_wait(inbox_ring& inbox, int timeout_ms, frame* got) {
  return timeout_ms == 0 ? inbox.try_read(got) : inbox.wait_read(got, timeout_ms);
}

void endpoint_take(const queue_ptr& q, const frame& f) {
  queue_endpoint& qe = *q->endpoint;
  switch (f.kind) {
    case kReply:
      note_reply(f);
      return;
    case kSend: {
      link_ptr l;
      {
        std::lock_guard<std::mutex> g(qe.m);
        l = find_link(qe, f.tid, f.token);
      }
      if (l) take_request(q, l, f);
      return;
    }
    default:
      return;
  }
}

void endpoint_wake(queue_endpoint& qe) {
  // Without the ring's lock: a peer stopped while it held it does not keep
  // this thread's own process from waking it.
  if (inbox_ring* inbox = qe.ring.load()) inbox->kick();
}

}  // namespace hb::win
