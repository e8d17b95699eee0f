// What the parts of the messaging between processes share: the connections
// between processes, a thread's endpoint (its inbox and the links of the
// threads of other processes that send to it), and the process's I/O
// thread. Used by ipc.cpp, ipc_inbox.cpp and ipc_send.cpp only.
//
// Every thread that sends to or is sent to by another process has an
// inbox (ipc_ring.h): memory that its own process shares with each thread
// of another process it is linked with. Everything for the thread comes
// there: the requests of its senders and the replies to its own sends; its
// own process wakes it there (a kick) when its queue changes or a link of
// it ended. So a thread waits for whatever comes next in one place, and a
// hand-over between two processes is a copy and, when the other side
// sleeps, one wake-up.
//
// Nothing here waits on a peer without an end: a send waits as long as its
// time-out (serving what is sent to its thread meanwhile), and for no third
// process; an answer that finds its sender's inbox full waits for room
// beside the sender (deferred, written as room comes); a post never waits;
// and a peer that keeps answers from being written loses its link.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "window/internal.h"
#include "window/ipc_frames.h"
#include "window/ipc_ring.h"

namespace hb::win {

// A connection with another process: one that carries its posts, or a
// sending thread's link, whose first frame opens it and whose end tells
// that the sender is gone. Frames are records, each written whole by one
// call: its writers need no lock.
struct incoming_link;
struct connection {
  int fd = -1;
  int32_t peer_pid = 0;  // as the kernel recorded it when it connected
  // A link's: the receiving thread's endpoint and the sending thread, and
  // the link itself, which may outlive the thread for the answers it keeps.
  std::weak_ptr<queue_endpoint> linked;
  int32_t linked_tid = 0;
  std::weak_ptr<incoming_link> link;
  // Posts that found the socket full, oldest first, written by the I/O
  // thread as room comes; posts never wait. Under posts_m.
  std::mutex posts_m;
  std::deque<frame> posts;
  ~connection();
};
using conn_ptr = std::shared_ptr<connection>;

// A thread of another process that sends to a thread of this one: where
// its replies go, the token its frames carry and the connection whose end
// is its end.
struct incoming_link {
  int32_t pid = 0;
  int32_t tid = 0;
  uint64_t token = 0;
  ring_ptr reply_to;  // the sender's inbox
  conn_ptr conn;
  std::atomic<bool> gone{false};  // the link ended: its answers are dropped
  // Answers that found the sender's inbox full, oldest first, written by the
  // I/O thread when the sender reads (its inbox's room event, watched under
  // room_watch while there are some) or, when another writer keeps its lock,
  // at retry_at (real ms; 0: none). Under answers_m.
  std::mutex answers_m;
  std::deque<frame> deferred;
  uint64_t room_watch = 0;
  std::atomic<uint64_t> retry_at{0};
  uint64_t retry_ms = 0;
  // The receiving thread ended: the connection ends once these are written.
  bool closing = false;
};
using link_ptr = std::shared_ptr<incoming_link>;

// A link of a thread of this process to a thread of another: its
// connection, whose end says that the peer thread or process is gone, and
// the peer's inbox. Held by the thread (ipc_send.cpp); the I/O thread
// watches its connection for the end.
struct outgoing_link {
  std::atomic<int> conn{-1};
  ring_ptr inbox;  // the peer thread's; written only by the owner, under its claim
  uint64_t token = 0;
  uint64_t watch = 0;  // in the I/O thread's poll set
  // Set by the I/O thread when conn ends: the peer's inbox, memory that
  // outlives it, still takes frames that nobody will read.
  std::atomic<bool> ended{false};
  std::mutex release_m;
  // Closes the connection and unmaps the peer's inbox, once; never while
  // the owner writes to it (by the owner, or under its endpoint's lock
  // while it claims nothing).
  void release();
  ~outgoing_link() { release(); }
};
using out_link_ptr = std::shared_ptr<outgoing_link>;

struct queue_endpoint {
  std::mutex m;  // held while anyone but the owner reads the inbox, and over the links; before a queue's mutex
  ring_ptr inbox;                  // made with the first link either way, under the lock
  std::atomic<inbox_ring*> ring{nullptr};  // the same, for writers of this process that hold no lock
  uint64_t id = 0;                 // in the I/O thread's poll set, once a sender linked
  std::unordered_map<int32_t, link_ptr> links;  // by the sending thread
  int claims = 0;                  // the owner's waits in progress, which read the inbox themselves
  bool registered = false;         // in the I/O thread's poll set
  bool armed = false;              // and reported to it (one-shot)
  bool closed = false;
  // Not armed since the owner's last message wait ended (real ms; 0: not
  // so): the owner is most likely back in a wait before anything comes, so
  // the I/O thread arms it only after a while (for a thread that got busy)
  // or when the owner waits in a way that does not read it.
  uint64_t idle_since = 0;
  // The owner's links whose peer ended while the owner waited (it may have
  // been writing to one): released by the owner after its next sleep or
  // when its wait ends; ended_any says that there are some.
  std::vector<out_link_ptr> ended_links;
  std::atomic<bool> ended_any{false};
  // Answers that came on a link's connection (the inbox's lock was held),
  // handed over by the I/O thread; taken by the owner after its next sleep.
  std::vector<frame> relayed;
  std::atomic<bool> relayed_any{false};
};

// Where the answer to a request goes: the sender's inbox (a link's), or
// the connection the request came on.
struct reply_path {
  conn_ptr conn;
  link_ptr link;
};

// ipc.cpp: a request from another process, on the I/O thread or on the
// receiving thread. Its answers, if any, are written at once or deferred:
// nothing here waits on the sender.
void handle_request(const reply_path& to, const frame& f);
// A request of a link that the receiving thread read itself: into its own
// queue, whose handling answers a window that is not the thread's, or gone.
void take_request(const queue_ptr& q, const link_ptr& l, const frame& f);
// Shuts a connection whose peer does not read it: the I/O thread then
// sees its end, and so does the peer.
void refuse_connection(connection& c);
// The I/O thread looks at its timers again (any thread).
void io_nudge();
// The I/O thread's poll set and its thread endpoints.
int io_poll_fd();
void io_add_thread(const std::shared_ptr<queue_endpoint>& qe);  // endpoint lock held
void io_forget_thread(uint64_t id);
void io_count_idle(int delta);
// A link's connection watched for its end, which marks ended and is told
// to the owner's inbox; the id to forget it by.
uint64_t io_watch_link(const out_link_ptr& link, const std::shared_ptr<queue_endpoint>& owner);
void io_forget_link(uint64_t watch);
extern std::atomic<uint32_t> g_io_thread_frames;
extern std::atomic<uint32_t> g_listener_rests;

// ipc_answers.cpp: answers to senders of other processes. Into a link's
// inbox at once when it has room (now: not even a lock in use is waited
// for), else deferred; true when the sender slept and was woken for it.
bool answer_link(const link_ptr& l, const frame& f, bool now);
// The receiving thread ended: the link ends now, or once the answers it
// keeps are written.
void close_link(const link_ptr& l);
// The sender is gone: what the link keeps is dropped.
void drop_answers(incoming_link& l);
// Poll-set entries of the sender inboxes' room events carry this bit and
// their id; the I/O thread hands the id to room_came.
constexpr uint64_t kRoomTag = 1ull << 59;
void room_came(uint64_t id);
// On a connection when its socket has room; else the connection is refused.
void answer_on_connection(const conn_ptr& c, const frame& f);
// The I/O thread writes the deferred answers whose turn came (of inboxes
// whose lock another writer kept); the real ms of the next turn (0: none).
uint64_t retry_deferred_answers();

// ipc_inbox.cpp (endpoint lock held unless said).
bool ensure_inbox(queue_endpoint& qe);
// A sending thread's claim of its inbox, made on first use (no lock held):
// null when none can be made.
inbox_ring* claim_inbox(queue_endpoint& qe);
void arm(queue_endpoint& qe);
link_ptr find_link(queue_endpoint& qe, int32_t tid, uint64_t token);
// The I/O thread reads for a thread that does not wait.
void serve_inbox(queue_endpoint& qe);
// A link of the owner ended (I/O thread, no lock): released now when the
// owner does not wait, else left to it, and it is woken to hear of it.
void link_ended(queue_endpoint& qe, const out_link_ptr& link);
// The owner lets go of its links that ended (no lock held; never while it
// writes to a link).
void release_ended_links(queue_endpoint& qe);
// An answer that came on a link's connection, for the owner (I/O thread);
// the owner takes those that came (owner).
void relay_reply(queue_endpoint& qe, const frame& f);
void take_relayed(queue_endpoint& qe);

// ipc_send.cpp: what the owner reads for its sends.
void note_reply(const frame& f);

}  // namespace hb::win
