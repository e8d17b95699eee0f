// The fixed-size frames that carry messages between processes and into a
// thread's inbox, and their writes and reads on connections. Used by
// ipc.cpp, ipc_inbox.cpp, ipc_ring.cpp and ipc_send.cpp.
#pragma once

#include <sys/socket.h>

#include <cstdint>

namespace hb::win {

enum : uint8_t {
  kSend = 1,        // a sent message whose result is awaited
  kNotify = 2,      // a sent message, no result
  kPost = 3,        // a posted message
  kPostThread = 4,  // a posted thread message
  kReply = 5,       // the result of a send
  kLinkSend = 6,    // a send that opens a link: carries the sender's inbox
  kLinked = 7,      // its answer: carries the receiving thread's inbox
  kWake = 8,        // the thread's own queue changed
  kLinkEnded = 9,   // a link of the thread ended: its peer thread or process is gone
};
// The status of a reply.
enum : uint16_t { kOk = 0, kNoWindow = 1, kHung = 2, kRefused = 3, kPeerGone = 4 };

// One record each way; integers only, as the platform carries them between
// processes.
struct frame {
  uint8_t kind;
  uint8_t unused;
  uint16_t flags;  // SMTO_* of a send; the status of a reply
  int32_t tid;     // the sending thread; the peer thread of a link that ended
  uint64_t seq;    // a send's, repeated by its reply; the watch of a link that ended
  uint64_t token;  // the link's, on its sends and replies; the process's own on a link's end
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wparam;
  int64_t lparam;  // the result of a reply; the peer process of a link that ended
};
static_assert(sizeof(frame) == 48);

// The descriptors a frame may carry: a thread's inbox is three (-1: none).
struct frame_fds {
  int fd[3] = {-1, -1, -1};
  void close_all();
};

// Writes a whole frame on a connection, with the descriptors given. A full
// socket is waited for, a second at a time. False when the peer is gone.
bool send_frame(int fd, const frame& f, const frame_fds* with = nullptr);
// Reads one frame: 1 when read, 0 when none is there (dont_wait), -1 when
// the peer is gone. Descriptors that came with it are given in *got (-1
// where none); without got, they are dropped.
int recv_frame(int fd, frame* f, bool dont_wait, frame_fds* got = nullptr);
// Takes the descriptors of a received message into *into (any beyond three
// are closed).
void take_passed_fds(::msghdr& m, frame_fds* into);
// A number nobody else can guess: the token of a new link.
uint64_t random_token();
// This process's own token, which only its own notices carry.
uint64_t process_token();

}  // namespace hb::win
