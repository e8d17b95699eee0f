// A look without waiting before a thread of a cross-process send sleeps:
// the sender for its answer, the receiver for the next message. A write
// that woke the peer on this thread's CPU often loses the CPU to it, and
// the peer has its whole turn before the write returns; what this thread
// is about to wait for is then there already, and one read replaces a poll
// and a read. Such a write takes several times the fastest this thread has
// made, so only those are followed by a look: a look that finds nothing
// costs a system call. Used by queue.cpp and ipc.cpp.
#pragma once

#include <cstdint>

namespace hb::win {

// Times a frame written to another process, to be followed by a look when
// the peer most likely ran meanwhile.
class timed_frame_write {
 public:
  timed_frame_write();
  ~timed_frame_write();
  timed_frame_write(const timed_frame_write&) = delete;
  timed_frame_write& operator=(const timed_frame_write&) = delete;

 private:
  uint64_t start_;
};

// Whether the calling thread's last frame written most likely let the peer
// answer before the write returned; asking clears it.
bool peer_ran_during_write();

}  // namespace hb::win
