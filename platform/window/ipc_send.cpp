// A thread's sends to threads of other processes: its links to them, the
// wait for room in the peer's inbox and the wait for each answer in its
// own, both serving what is sent to the thread meanwhile.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "window/ipc.h"
#include "window/ipc_parts.h"
#include "window/ipc_socket.h"

namespace hb::win {
namespace {

struct active_send {
  uint64_t seq;
  uint64_t token;
};

struct thread_links {
  std::unordered_map<uint64_t, out_link_ptr> by_thread;  // link_key
  uint64_t next_seq = 1;
  std::vector<active_send> active;  // sends in progress, outermost first
  std::vector<frame> answers;       // read by a wait, maybe for an outer send
  ~thread_links() {
    for (auto& [key, l] : by_thread) l->release();
  }
};
thread_local thread_links t_links;

uint64_t link_key(int32_t pid, int32_t tid) {
  return static_cast<uint64_t>(static_cast<uint32_t>(pid)) << 32 | static_cast<uint32_t>(tid);
}

void forget_link(thread_links& links, uint64_t key) {
  auto it = links.by_thread.find(key);
  if (it == links.by_thread.end()) return;
  it->second->release();
  links.by_thread.erase(it);
}

// Milliseconds left to a deadline (real ms; 0: none) for a poll; -1 for
// none, 0 once it passed.
int left_ms(uint64_t deadline) {
  if (!deadline) return -1;
  const uint64_t now = real_ms();
  return now >= deadline ? 0 : static_cast<int>(std::min<uint64_t>(deadline - now, 0x7FFFFFFF));
}

// How long a send without a time-out waits for room in a backlog that
// stays full: a process that takes no connection for that long is not
// going to answer one.
constexpr int kLinkConnectMs = 5000;

// Opens a link with the target's thread by sending it f over a new
// connection to its process, with this thread's inbox: 0 with the link on
// success, else the error (a window that is gone, or a time-out). The
// send's reply then comes to the inbox.
DWORD open_link(const window_record& target, frame& f, const std::shared_ptr<queue_endpoint>& me,
                const inbox_ring& my_inbox, uint64_t deadline, const out_link_ptr& out) {
  const int left = left_ms(deadline);
  int conn = connect_to_process(target.pid, left < 0 ? kLinkConnectMs : std::max(left, 1));
  if (conn < 0) return errno == EAGAIN ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE;
  f.kind = kLinkSend;
  f.token = random_token();
  const frame_fds mine = my_inbox.descriptors();
  // A new connection's socket is empty: the frame fits.
  if (send_frame(conn, f, &mine) != 1) {
    ::close(conn);
    return ERROR_INVALID_WINDOW_HANDLE;
  }
  // The peer's I/O thread answers at once, before the message is handled.
  frame answer{};
  frame_fds passed;
  for (;;) {
    pollfd p{conn, POLLIN, 0};
    const int r = ::poll(&p, 1, left_ms(deadline));
    if (r == 0) {
      ::close(conn);
      return ERROR_TIMEOUT;
    }
    if (r < 0) continue;
    if (recv_frame(conn, &answer, true, &passed) != 0) break;
  }
  ring_ptr their_inbox = inbox_ring::open(passed);
  if (answer.kind != kLinked || answer.token != f.token || !their_inbox) {
    ::close(conn);
    return ERROR_INVALID_WINDOW_HANDLE;  // a window that is gone, or no answer of ours
  }
  out->conn = conn;
  out->inbox = std::move(their_inbox);
  out->token = f.token;
  out->watch = io_watch_link(out, me);
  return 0;
}

// The answer kept for a send, or null.
const frame* answer_of(const thread_links& links, uint64_t seq) {
  for (const frame& a : links.answers)
    if (a.seq == seq) return &a;
  return nullptr;
}

void keep_answer(thread_links& links, const frame& f) {
  if (!answer_of(links, f.seq)) links.answers.push_back(f);  // an answer that came first stands
}

// What came to this thread while it waits for room in a peer's inbox is
// taken as in its wait for an answer: replies kept, requests into the
// queue, and those handled at once when serve.
void serve_meanwhile(const queue_ptr& q, inbox_ring& mine, bool serve) {
  q->sleeping = message_queue::kAwake;
  frame came;
  while (mine.try_read(&came)) endpoint_take(q, came);
  mine.take_kick();
  endpoint_tidy(*q->endpoint);
  while (sent_ptr in = take_sent_or_sleep(q, serve)) handle_sent(q, in);
}

enum class delivered { yes, timed_out, gone };

// How long a send whose frame goes on the link's socket waits for room
// there before it looks at its own inbox again.
constexpr int kSocketRoomSliceMs = 50;

// Puts f into the linked peer's inbox. Room is waited for until the
// deadline, serving meanwhile; a lock that another writer keeps (stopped or
// stuck: a third process, which no send waits for) leaves the frame to the
// link's socket, which the peer's I/O thread reads. gone: the peer's inbox
// or link is gone, and a new link may reach a new process under its ids.
delivered deliver(const queue_ptr& q, outgoing_link& link, const frame& f, inbox_ring& mine, uint64_t deadline,
                  bool serve, bool* woke) {
  // The first look does not wait: a full inbox is waited for only once the
  // thread is marked asleep, so that its own process wakes it too.
  for (bool first = true;; first = false) {
    // A send nested in the wait may have let go of the link.
    if (link.ended.load() || link.conn.load() < 0) return delivered::gone;
    const int left = left_ms(deadline);
    switch (link.inbox->send_write(f, first ? 0 : left, mine, woke)) {
      case inbox_ring::written::yes:
        return delivered::yes;
      case inbox_ring::written::full:
        if (!first || left == 0) return delivered::timed_out;
        break;
      case inbox_ring::written::gone:
        return delivered::gone;
      case inbox_ring::written::woken:
        break;
      case inbox_ring::written::held:
        switch (send_frame(link.conn.load(), f, nullptr,
                           left < 0 ? kSocketRoomSliceMs : std::min(left, kSocketRoomSliceMs))) {
          case 1:
            *woke = false;
            return delivered::yes;
          case -1:
            return delivered::gone;
          default:
            break;  // the peer reads nothing: as a full inbox
        }
        break;
    }
    serve_meanwhile(q, mine, serve);
    if (left_ms(deadline) == 0) return delivered::timed_out;
  }
}

}  // namespace

void note_reply(const frame& f) {
  thread_links& links = t_links;  // one look-up of the thread's own
  for (const active_send& s : links.active)
    if (s.seq == f.seq && s.token == f.token) keep_answer(links, f);
  // Late replies of sends that gave up are dropped.
}

bool ipc_linked(int32_t pid, int32_t tid) {
  auto it = t_links.by_thread.find(link_key(pid, tid));
  return it != t_links.by_thread.end() && !it->second->ended.load();
}

bool ipc_send(const window_record& target, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
              UINT timeout_ms, LRESULT* result) {
  ipc_start();  // the ends of links are told by this process's I/O thread
  const queue_ptr& q = current_queue();
  thread_links& links = t_links;
  // The answer comes to this thread's inbox, which it reads itself while
  // it waits; other requests that come meanwhile go into its queue, to be
  // handled at once unless SMTO_BLOCK.
  struct inbox_claim {
    queue_endpoint& qe;
    inbox_ring* inbox;
    explicit inbox_claim(queue_endpoint& e) : qe(e), inbox(claim_inbox(e)) {}
    ~inbox_claim() {
      if (inbox) endpoint_release(qe);
    }
  } claim(*q->endpoint);
  if (!claim.inbox) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
  const uint64_t deadline = timeout_ms == INFINITE ? 0 : real_ms() + timeout_ms;
  const bool serve = !(flags & SMTO_BLOCK);
  frame f{};
  f.kind = kSend;
  f.flags = static_cast<uint16_t>(flags);
  f.tid = this_tid();
  f.seq = links.next_seq++;
  f.hwnd = target.handle;
  f.msg = msg;
  f.wparam = wparam;
  f.lparam = lparam;
  const uint64_t key = link_key(target.pid, target.tid);
  bool receiver_woken = false;  // the first spin then covers its wake-up
  const auto it = links.by_thread.find(key);
  bool sent = false;
  out_link_ptr link;
  if (it != links.by_thread.end() && !it->second->ended.load()) {
    f.token = it->second->token;
    link = it->second;  // held: a send nested in the wait may let go of it
    q->waiting++;
    const delivered d = deliver(q, *link, f, *claim.inbox, deadline, serve, &receiver_woken);
    q->sleeping = message_queue::kAwake;
    q->waiting--;
    if (d == delivered::timed_out) return fail(ERROR_TIMEOUT, false);
    sent = d == delivered::yes;
  }
  if (!sent) {
    // A link whose peer thread or process ended is let go; the window may
    // be a new process's by now, under the same ids, which a new link reaches.
    forget_link(links, key);
    link = std::make_shared<outgoing_link>();
    if (DWORD error = open_link(target, f, q->endpoint, *claim.inbox, deadline, link)) return fail(error, false);
    links.by_thread[key] = link;
  }
  links.active.push_back({f.seq, f.token});
  q->waiting++;
  frame answer{};
  DWORD error = 0;
  for (;;) {
    if (const frame* a = answer_of(links, f.seq)) {
      answer = *a;
      links.answers.erase(links.answers.begin() + (a - links.answers.data()));
      break;
    }
    if (link->ended.load()) {
      // What the peer wrote before it ended is read first: an answer that
      // came before the end stands.
      frame came;
      while (claim.inbox->try_read(&came)) endpoint_take(q, came);
      take_relayed(*q->endpoint);
      if (answer_of(links, f.seq)) continue;
      error = ERROR_INVALID_WINDOW_HANDLE;
      break;
    }
    const int wait = left_ms(deadline);
    if (wait == 0) {
      error = ERROR_TIMEOUT;
      break;
    }
    // Messages sent to this thread meanwhile are answered, and wake it,
    // unless SMTO_BLOCK.
    if (sent_ptr in = take_sent_or_sleep(q, serve)) {
      handle_sent(q, in);
      continue;
    }
    sleep_on_inbox(q, *claim.inbox, wait, serve, &q->sender_spins, std::exchange(receiver_woken, false));
  }
  q->waiting--;
  note_queue_checked(*q);
  links.active.pop_back();
  if (error) return fail(error, false);
  if (answer.flags != kOk)
    return fail(answer.flags == kHung      ? ERROR_TIMEOUT
                : answer.flags == kRefused ? ERROR_INVALID_PARAMETER
                                           : ERROR_INVALID_WINDOW_HANDLE,
                false);
  if (result) *result = static_cast<LRESULT>(answer.lparam);
  return true;
}

}  // namespace hb::win
