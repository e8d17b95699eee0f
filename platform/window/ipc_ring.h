// A thread's inbox: a ring of frames in memory that the thread shares with
// every process linked to it. Writers, of any of those processes, add a
// frame under a lock that a writer's death cannot leave held and that no
// writer waits for longer than it was given; only the owning thread reads
// it, or the process's I/O thread for it while the owner is busy. A frame
// costs a copy, and the reader is woken only when it sleeps: the owner on a
// futex in the ring, or on a busy machine by a byte on a socket of its own,
// the I/O thread on an event descriptor it polls. A socket's wake-up tells
// the scheduler that the writer is about to wait: the owner then runs on the
// writer's CPU at once instead of waiting for a CPU where another program
// runs. The owner's own process wakes it without a frame and without the
// lock (kick), so that a peer stopped while it held the lock cannot keep the
// owner asleep. A writer waits for room on the ring's read count: a
// sending thread at the same time on its own inbox, so that it serves what
// is sent to it meanwhile; an I/O thread that keeps answers on the room
// event the reader raises while it is watched. Used by ipc.cpp,
// ipc_inbox.cpp, ipc_answers.cpp, ipc_send.cpp and queue.cpp.
#pragma once

#include <memory>

#include "window/ipc_frames.h"

namespace hb::win {

struct ring_memory;

class inbox_ring {
 public:
  // A new inbox of this thread; null when the system gives none.
  static std::shared_ptr<inbox_ring> create();
  // Another thread's inbox from the four descriptors it handed over (taken
  // in any case); null when they are not an inbox.
  static std::shared_ptr<inbox_ring> open(frame_fds fds);
  ~inbox_ring();
  inbox_ring(const inbox_ring&) = delete;
  inbox_ring& operator=(const inbox_ring&) = delete;

  // The four descriptors to hand to another process (the ring keeps them).
  frame_fds descriptors() const { return {{memory_fd_, event_fd_, wake_write_fd_, room_fd_}}; }
  // The descriptor the I/O thread polls.
  int event_fd() const { return event_fd_; }

  // Adds a frame. The lock and room are waited for up to wait_ms in all
  // (-1: while the owner's process lives); a lock merely in use gets a few
  // milliseconds even with 0 (with now, not even those). gone once the owner
  // closed the inbox or its process is gone; full when no room came in
  // time, or the lock stayed held (a holder that stays stopped is as good
  // as a full ring). woke: whether the owner slept in its wait for
  // messages and was woken for it.
  enum class written { yes, full, gone, held, woken };
  written write(const frame& f, int wait_ms = -1, bool* woke = nullptr, bool now = false);
  // A sending thread's write: the lock is waited for only a few
  // milliseconds (held: it stays held, by a writer that is stopped or
  // stuck, which the sender does not wait for), room up to wait_ms (-1:
  // while the owner's process lives, full after that) while the sender
  // watches its own inbox mine: woken when a frame or a kick comes there
  // first (neither is taken).
  written send_write(const frame& f, int wait_ms, inbox_ring& mine, bool* woke);

  // Room noticed where it comes: while watched, each frame read raises
  // room_fd, an event descriptor that is never read (an edge-triggered
  // poll sees each raise), for the writers of any process that wait for
  // room in their I/O thread.
  int room_fd() const { return room_fd_; }
  void watch_room(bool on);
  // Whether the ring has no room now (a look without the lock).
  bool full_now() const;

  // The owner's (or the I/O thread's) read: the next frame, at once or
  // within timeout_ms (-1: none); false when none came, or when the owner
  // was kicked (the kick is then taken).
  bool try_read(frame* f);
  bool wait_read(frame* f, int timeout_ms);
  // Wakes the owner asleep in wait_read, or ends its next one at once (any
  // thread of the owner's process).
  void kick();
  // Takes a kick that waits, if any (a spin before the sleep looks).
  bool take_kick();
  // Takes the writers' lock and keeps it, as a writer stopped in its copy
  // does: for tests.
  void hold_writers_lock();
  // Writers fail from now on; what is in the ring stays to be read.
  void close();

  // The I/O thread's watch: while armed, a frame also raises the event
  // descriptor. Arming raises it at once for frames already there.
  void arm_events();
  void disarm_events();

 private:
  inbox_ring() = default;
  void post_event();
  void wake_owner();
  // A frame or a kick waits for the owner.
  bool has_news() const;
  // The writers' room wait of send_write: until room, news in mine or
  // until (monotonic ns); false when the owner's process is gone.
  bool wait_room_or_news(uint32_t head, inbox_ring& mine, uint64_t until);
  // Wakes the readers marked asleep or armed (after a frame or a kick).
  void wake_readers(uint32_t readers);
  // With the ring's lock held: appends f and lets the lock go when there is
  // room (true), else keeps the lock (false).
  bool append_and_unlock(const frame& f, bool* woke);
  void drain_wake_ups();
  ring_memory* mem_ = nullptr;
  int memory_fd_ = -1;
  int event_fd_ = -1;
  // The owner's wake-up socket pair: the end it reads, only in the owner's
  // process, and the end its writers write.
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  int room_fd_ = -1;
};
using ring_ptr = std::shared_ptr<inbox_ring>;

}  // namespace hb::win
