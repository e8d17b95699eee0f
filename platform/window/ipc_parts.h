// What the parts of the messaging between processes share: the connections
// between processes, a thread's endpoint (its inbox and the links of the
// threads of other processes that send to it), and the process's I/O
// thread. Used by ipc.cpp, ipc_inbox.cpp and ipc_send.cpp only.
//
// Every thread that sends to or is sent to by another process has an
// inbox (ipc_ring.h): memory that its own process shares with each thread
// of another process it is linked with. Everything for the thread comes
// there: the requests of its senders, the replies to its own sends, a
// wake-up when its queue changes and the notice that a link ended. So a
// thread waits for whatever comes next in one place, and a hand-over
// between two processes is a copy and, when the other side sleeps, one
// wake-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "window/internal.h"
#include "window/ipc_frames.h"
#include "window/ipc_ring.h"

namespace hb::win {

// A connection with another process: one that carries its posts, or a
// sending thread's link, whose first frame opens it and whose end tells
// that the sender is gone.
struct connection {
  int fd = -1;
  std::mutex write_m;
  int32_t peer_pid = 0;  // as the kernel recorded it when it connected
  // A link's: the receiving thread's endpoint and the sending thread.
  std::weak_ptr<queue_endpoint> linked;
  int32_t linked_tid = 0;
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
};
using link_ptr = std::shared_ptr<incoming_link>;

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
};

// Where the answer to a request goes: the sender's inbox (a link's), or
// the connection the request came on.
struct reply_path {
  conn_ptr conn;
  link_ptr link;
};

// ipc.cpp: a request from another process, on the I/O thread or on the
// receiving thread.
void handle_request(const reply_path& to, const frame& f);
// A request of a link that the receiving thread read itself: into its own
// queue, whose handling answers a window that is not the thread's, or gone.
void take_request(const queue_ptr& q, const link_ptr& l, const frame& f);
// The I/O thread's poll set and its thread endpoints.
int io_poll_fd();
void io_add_thread(const std::shared_ptr<queue_endpoint>& qe);  // endpoint lock held
void io_forget_thread(uint64_t id);
void io_count_idle(int delta);
// A link's connection watched for its end, which marks ended and is told
// to the owner's inbox; the id to forget it by.
uint64_t io_watch_link(int fd, const std::shared_ptr<queue_endpoint>& owner, int32_t pid, int32_t tid,
                       std::shared_ptr<std::atomic<bool>> ended);
void io_forget_link(uint64_t watch);
extern std::atomic<uint32_t> g_io_thread_frames;

// ipc_inbox.cpp (endpoint lock held unless said).
bool ensure_inbox(queue_endpoint& qe);
// A sending thread's claim of its inbox, made on first use (no lock held):
// null when none can be made.
inbox_ring* claim_inbox(queue_endpoint& qe);
void arm(queue_endpoint& qe);
link_ptr find_link(queue_endpoint& qe, int32_t tid, uint64_t token);
// The I/O thread reads for a thread that does not wait.
void serve_inbox(queue_endpoint& qe);
// Tells the owner that its link to that thread ended (any thread, no lock).
void tell_link_ended(queue_endpoint& qe, int32_t pid, int32_t tid, uint64_t watch);

// ipc_send.cpp: what the owner reads for its sends.
void note_reply(const frame& f);
void note_link_ended(const frame& f);

}  // namespace hb::win
