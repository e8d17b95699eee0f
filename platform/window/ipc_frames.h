// The fixed-size frames that carry messages between processes and into a
// thread's inbox, and the writes and reads of them. Used by ipc.cpp,
// ipc_inbox.cpp and ipc_send.cpp.
#pragma once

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

// Writes a whole frame, with a descriptor when with_fd >= 0. A full socket
// is waited for, a second at a time, unless dont_wait. False when the peer
// is gone (or, with dont_wait, when there is no room).
bool send_frame(int fd, const frame& f, int with_fd = -1, bool dont_wait = false);
// Reads one frame: 1 when read, 0 when none is there (dont_wait), -1 when
// the peer is gone. A descriptor that came with it is given in *got_fd
// (-1 when none); without got_fd, descriptors are dropped.
int recv_frame(int fd, frame* f, bool dont_wait, int* got_fd = nullptr);
// Whether fd is a local sequenced-packet socket, as every inbox is.
bool is_inbox_socket(int fd);
// A number nobody else can guess: the token of a new link.
uint64_t random_token();
// This process's own token, which only its own notices carry.
uint64_t process_token();

}  // namespace hb::win
