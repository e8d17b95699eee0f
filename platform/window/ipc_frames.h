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
};
// The status of a reply.
enum : uint16_t { kOk = 0, kNoWindow = 1, kHung = 2, kRefused = 3 };

// One record each way; integers only, as the platform carries them between
// processes.
struct frame {
  uint8_t kind;
  uint8_t unused;
  uint16_t flags;  // SMTO_* of a send; the status of a reply
  int32_t tid;     // the sending thread
  uint64_t seq;    // a send's, repeated by its reply
  uint64_t token;  // the link's, on its sends and replies
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wparam;
  int64_t lparam;  // the result of a reply
};
static_assert(sizeof(frame) == 48);

// The descriptors a frame may carry: a thread's inbox is four (-1: none).
constexpr int kFrameFds = 4;
struct frame_fds {
  int fd[kFrameFds] = {-1, -1, -1, -1};
  void close_all();
};

// Writes a whole frame on a connection, with the descriptors given: 1 when
// written, 0 when the socket stayed full for wait_ms (a peer that does not
// read), -1 when the peer is gone.
int send_frame(int fd, const frame& f, const frame_fds* with = nullptr, int wait_ms = 0);
// Reads one frame: 1 when read, 0 when none is there (dont_wait), -1 when
// the peer is gone. Descriptors that came with it are given in *got (-1
// where none); without got, they are dropped.
int recv_frame(int fd, frame* f, bool dont_wait, frame_fds* got = nullptr);
// Takes the descriptors of a received message into *into (any beyond four
// are closed).
void take_passed_fds(::msghdr& m, frame_fds* into);
// A number nobody else can guess: the token of a new link.
uint64_t random_token();
// This process's own token, which only its own notices carry.
uint64_t process_token();

}  // namespace hb::win
