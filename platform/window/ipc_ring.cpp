// The shared ring of a thread's inbox: its memory, the writers' bounded
// lock, the futex, socket and event wake-ups of its reader, and the room
// its writers wait for.
#include "window/ipc_ring.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <utility>

#include "window/machine_load.h"

namespace hb::win {

constexpr uint32_t kRingMagic = 0x48424933;  // "HBI3": this layout
constexpr uint32_t kRingFrames = 256;

// Who is to be woken when a frame comes, and how: the owner asleep on the
// ring's futex or on its wake-up socket, the I/O thread on the event.
enum : uint32_t { kOwnerAsleep = 1, kIoArmed = 2, kOwnerOnSocket = 4 };
constexpr uint32_t kOwnerSleeps = kOwnerAsleep | kOwnerOnSocket;

struct ring_memory {
  uint32_t magic;
  uint32_t frames;
  int32_t owner_pid;
  std::atomic<uint32_t> closed;
  pthread_mutex_t lock;  // the writers'; robust and shared between processes
  std::atomic<uint32_t> room_waiters;   // writers asleep on head
  std::atomic<uint32_t> room_watchers;  // I/O threads that poll the room event
  alignas(64) std::atomic<uint32_t> tail;  // frames written; the owner may sleep on it
  alignas(64) std::atomic<uint32_t> head;  // frames read; a writer waiting for room sleeps on it
  std::atomic<uint32_t> readers;           // kOwnerAsleep | kIoArmed | kOwnerOnSocket
  // The owner's futex, moved by each wake-up of an owner asleep on it: a
  // frame's or a kick's, whichever comes.
  std::atomic<uint32_t> bell;
  std::atomic<uint32_t> kicked;  // the owner's process asked it to look at its queue
  alignas(64) frame slots[kRingFrames];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == 4);

namespace {

constexpr size_t kRingBytes = (sizeof(ring_memory) + 4095) & ~size_t{4095};

// Futexes on memory shared between processes: not the private kind.
void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* rel) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected, rel, nullptr, 0);
}
void futex_wake(std::atomic<uint32_t>& word, int count) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

// Sleeps on two words at once, until one moves or until (monotonic ns);
// false when the system has no such wait.
bool futex_wait_either(std::atomic<uint32_t>& a, uint32_t a_is, std::atomic<uint32_t>& b, uint32_t b_is,
                       uint64_t until) {
#ifdef SYS_futex_waitv
  futex_waitv w[2] = {};
  w[0] = {a_is, reinterpret_cast<uint64_t>(&a), FUTEX_32, 0};
  w[1] = {b_is, reinterpret_cast<uint64_t>(&b), FUTEX_32, 0};
  const timespec at{static_cast<time_t>(until / 1000000000u), static_cast<long>(until % 1000000000u)};
  return ::syscall(SYS_futex_waitv, w, 2, 0, &at, CLOCK_MONOTONIC) >= 0 || (errno != ENOSYS && errno != EINVAL);
#else
  return false;
#endif
}

uint64_t now_ns() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

bool is_event_fd(int fd) {
  char link[64];
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
  return n > 0 && std::string(link, static_cast<size_t>(n)) == "anon_inode:[eventfd]";
}

// A local stream socket, as the wake-up's end is: each write to it says
// itself that it neither waits nor raises a signal, so a peer that stopped
// reading, or is gone, cannot hold a sender up or end it.
bool is_wake_socket(int fd) {
  int domain = 0, type = 0;
  socklen_t size = sizeof domain;
  if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) return false;
  size = sizeof type;
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

timespec to_timespec(uint64_t ns) { return {static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)}; }

// How long a lock merely in use is waited for by a write that was given
// no time: a holder the scheduler took the CPU from gives it back soon.
constexpr uint64_t kLockGraceNs = 5000000;

bool owner_gone(const ring_memory& m) { return ::kill(m.owner_pid, 0) != 0 && errno == ESRCH; }

enum class locked { yes, busy, broken };

// The writers' lock, waited for until deadline (monotonic ns; 0: while the
// owner's process lives; UINT64_MAX: not at all). A writer that died
// holding it left nothing half written (a frame counts once the tail
// moves), so the next one goes on; one that is stopped holding it keeps it.
locked lock(ring_memory& m, uint64_t deadline) {
  int rc = ::pthread_mutex_trylock(&m.lock);
  while (rc == EBUSY) {
    if (deadline == UINT64_MAX) return locked::busy;
    const uint64_t until = deadline ? deadline : now_ns() + 1000000000u;
    const timespec at = to_timespec(until);
    rc = ::pthread_mutex_clocklock(&m.lock, CLOCK_MONOTONIC, &at);
    if (rc != ETIMEDOUT) break;
    if (deadline) return locked::busy;
    if (owner_gone(m)) return locked::broken;
    rc = EBUSY;
  }
  if (rc == EOWNERDEAD) return ::pthread_mutex_consistent(&m.lock) == 0 ? locked::yes : locked::broken;
  return rc == 0 ? locked::yes : locked::broken;
}

}  // namespace

std::shared_ptr<inbox_ring> inbox_ring::create() {
  std::shared_ptr<inbox_ring> r(new inbox_ring);
  r->memory_fd_ = ::memfd_create("hb-inbox", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  r->event_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  r->room_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  int wake[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wake) != 0) return nullptr;
  r->wake_read_fd_ = wake[0];
  r->wake_write_fd_ = wake[1];
  if (r->memory_fd_ < 0 || r->event_fd_ < 0 || r->room_fd_ < 0 || ::ftruncate(r->memory_fd_, kRingBytes) != 0)
    return nullptr;
  // Sealed at its size: no writer can shrink it under a reader.
  if (::fcntl(r->memory_fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) return nullptr;
  void* at = ::mmap(nullptr, kRingBytes, PROT_READ | PROT_WRITE, MAP_SHARED, r->memory_fd_, 0);
  if (at == MAP_FAILED) return nullptr;
  auto* m = new (at) ring_memory{};
  pthread_mutexattr_t a;
  ::pthread_mutexattr_init(&a);
  ::pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
  ::pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
  ::pthread_mutex_init(&m->lock, &a);
  ::pthread_mutexattr_destroy(&a);
  m->frames = kRingFrames;
  m->owner_pid = ::getpid();
  m->magic = kRingMagic;
  r->mem_ = m;
  return r;
}

std::shared_ptr<inbox_ring> inbox_ring::open(frame_fds fds) {
  std::shared_ptr<inbox_ring> r(new inbox_ring);
  r->memory_fd_ = std::exchange(fds.fd[0], -1);
  r->event_fd_ = std::exchange(fds.fd[1], -1);
  r->wake_write_fd_ = std::exchange(fds.fd[2], -1);
  r->room_fd_ = std::exchange(fds.fd[3], -1);
  if (r->memory_fd_ < 0 || r->event_fd_ < 0 || !is_event_fd(r->event_fd_) || r->wake_write_fd_ < 0 ||
      !is_wake_socket(r->wake_write_fd_) || r->room_fd_ < 0 || !is_event_fd(r->room_fd_))
    return nullptr;
  struct stat st;
  const int seals = ::fcntl(r->memory_fd_, F_GET_SEALS);
  if (::fstat(r->memory_fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kRingBytes) ||
      seals < 0 || !(seals & F_SEAL_SHRINK))
    return nullptr;
  void* at = ::mmap(nullptr, kRingBytes, PROT_READ | PROT_WRITE, MAP_SHARED, r->memory_fd_, 0);
  if (at == MAP_FAILED) return nullptr;
  r->mem_ = static_cast<ring_memory*>(at);
  if (r->mem_->magic != kRingMagic || r->mem_->frames != kRingFrames) return nullptr;
  return r;
}

inbox_ring::~inbox_ring() {
  if (mem_) ::munmap(mem_, kRingBytes);
  if (memory_fd_ >= 0) ::close(memory_fd_);
  if (event_fd_ >= 0) ::close(event_fd_);
  if (wake_read_fd_ >= 0) ::close(wake_read_fd_);
  if (wake_write_fd_ >= 0) ::close(wake_write_fd_);
  if (room_fd_ >= 0) ::close(room_fd_);
}

void inbox_ring::post_event() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(event_fd_, &one, sizeof one);  // full only when raised already
}

void inbox_ring::wake_owner() {
  const char one = 1;
  // Full only when wake-ups wait unread; an owner that is gone wakes nobody.
  [[maybe_unused]] ssize_t n = ::send(wake_write_fd_, &one, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Wake-ups left from a sleep that ended otherwise only make the next sleep
// look once more: they are read off after each. A read short of the buffer
// took them all.
void inbox_ring::drain_wake_ups() {
  char bytes[64];
  while (::recv(wake_read_fd_, bytes, sizeof bytes, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof bytes)) {
  }
}

void inbox_ring::wake_readers(uint32_t readers) {
  if (readers & kOwnerAsleep) {
    mem_->bell.fetch_add(1);
    futex_wake(mem_->bell, 1);
  }
  if (readers & kOwnerOnSocket) wake_owner();
  if (readers & kIoArmed) post_event();
}

bool inbox_ring::append_and_unlock(const frame& f, bool* woke) {
  ring_memory& m = *mem_;
  const uint32_t tail = m.tail.load(std::memory_order_relaxed);
  if (tail - m.head.load() >= kRingFrames) return false;
  std::memcpy(&m.slots[tail % kRingFrames], &f, sizeof f);
  m.tail.store(tail + 1);
  ::pthread_mutex_unlock(&m.lock);
  // The reader marks its sleep before it looks at the tail a last time:
  // either it saw this frame or this sees its mark.
  const uint32_t readers = m.readers.load();
  wake_readers(readers);
  // Only an owner asleep in its wait for messages is about to answer; one
  // the I/O thread reads for is busy with something else.
  if (woke) *woke = (readers & kOwnerSleeps) != 0;
  return true;
}

inbox_ring::written inbox_ring::write(const frame& f, int wait_ms, bool* woke, bool now) {
  ring_memory& m = *mem_;
  // Deadlines of the room and of the lock; read from the clock only when a
  // wait comes (0 until then).
  uint64_t room_until = 0, lock_until = 0;
  auto set_deadlines = [&] {
    if (room_until || wait_ms < 0) return;
    const uint64_t start = now_ns();
    room_until = start + static_cast<uint64_t>(wait_ms) * 1000000u;
    lock_until = std::max(room_until, start + kLockGraceNs);
  };
  for (;;) {
    locked l = lock(m, UINT64_MAX);  // mostly free, or held for a copy
    if (l == locked::busy && !now) {
      set_deadlines();
      l = lock(m, wait_ms >= 0 ? lock_until : 0);
    }
    if (l == locked::busy) return written::full;
    if (l == locked::broken) return written::gone;
    if (m.closed.load()) {
      ::pthread_mutex_unlock(&m.lock);
      return written::gone;
    }
    const uint32_t head = m.head.load();
    if (append_and_unlock(f, woke)) return written::yes;
    uint64_t left = 1000000000u;
    if (wait_ms >= 0) {
      set_deadlines();
      const uint64_t at = now_ns();
      left = at < room_until ? std::min(left, room_until - at) : 0;
    }
    if (now || left == 0) {
      ::pthread_mutex_unlock(&m.lock);
      return written::full;
    }
    m.room_waiters.fetch_add(1);
    ::pthread_mutex_unlock(&m.lock);
    const timespec rel = to_timespec(left);
    futex_wait(m.head, head, &rel);
    m.room_waiters.fetch_sub(1);
    if (owner_gone(m)) return written::gone;  // nobody will read it
  }
}

inbox_ring::written inbox_ring::send_write(const frame& f, int wait_ms, inbox_ring& mine, bool* woke) {
  ring_memory& m = *mem_;
  const uint64_t until = wait_ms < 0 ? 0 : now_ns() + static_cast<uint64_t>(wait_ms) * 1000000u;
  for (;;) {
    locked l = lock(m, UINT64_MAX);
    if (l == locked::busy) l = lock(m, now_ns() + kLockGraceNs);
    if (l == locked::busy) return written::held;
    if (l == locked::broken) return written::gone;
    if (m.closed.load()) {
      ::pthread_mutex_unlock(&m.lock);
      return written::gone;
    }
    const uint32_t head = m.head.load();
    if (append_and_unlock(f, woke)) return written::yes;
    if (until && now_ns() >= until) {
      ::pthread_mutex_unlock(&m.lock);
      return written::full;
    }
    m.room_waiters.fetch_add(1);
    ::pthread_mutex_unlock(&m.lock);
    const bool alive = wait_room_or_news(head, mine, until ? until : now_ns() + 1000000000u);
    m.room_waiters.fetch_sub(1);
    if (!alive) return written::gone;  // nobody will read it
    if (mine.has_news()) return written::woken;
  }
}

bool inbox_ring::wait_room_or_news(uint32_t head, inbox_ring& mine, uint64_t until) {
  ring_memory& me = *mine.mem_;
  const uint32_t bell = me.bell.load();
  // Marked before the last look, as the owner's own sleep does: a frame or
  // a kick that this look misses rings the bell.
  me.readers.fetch_or(kOwnerAsleep);
  if (!mine.has_news() && mem_->head.load() == head && !futex_wait_either(mem_->head, head, me.bell, bell, until)) {
    // A system without the wait on two words: short sleeps on the room,
    // with a look at mine between them.
    const uint64_t now = now_ns();
    const timespec rel = to_timespec(std::min<uint64_t>(until > now ? until - now : 0, 2000000));
    futex_wait(mem_->head, head, &rel);
  }
  me.readers.fetch_and(~kOwnerAsleep);
  return !owner_gone(*mem_);
}

bool inbox_ring::has_news() const {
  return mem_->tail.load() != mem_->head.load(std::memory_order_relaxed) || mem_->kicked.load();
}

bool inbox_ring::full_now() const { return mem_->tail.load() - mem_->head.load() >= kRingFrames; }

void inbox_ring::watch_room(bool on) {
  if (on) mem_->room_watchers.fetch_add(1);
  else mem_->room_watchers.fetch_sub(1);
}

bool inbox_ring::try_read(frame* f) {
  ring_memory& m = *mem_;
  const uint32_t head = m.head.load(std::memory_order_relaxed);
  const uint32_t tail = m.tail.load(std::memory_order_acquire);
  if (tail == head) return false;
  if (tail - head > kRingFrames) {  // not as our writers leave it: start over
    m.head.store(tail);
    return false;
  }
  std::memcpy(f, &m.slots[head % kRingFrames], sizeof *f);
  m.head.store(head + 1);
  if (m.room_waiters.load()) futex_wake(m.head, INT_MAX);
  if (m.room_watchers.load()) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(room_fd_, &one, sizeof one);
  }
  return true;
}

bool inbox_ring::wait_read(frame* f, int timeout_ms) {
  ring_memory& m = *mem_;
  const uint64_t deadline = timeout_ms < 0 ? 0 : now_ns() + static_cast<uint64_t>(timeout_ms) * 1000000u;
  for (;;) {
    if (try_read(f)) return true;
    if (take_kick()) return false;
    timespec rel{}, *wait_for = nullptr;
    if (timeout_ms >= 0) {
      const uint64_t now = now_ns();
      if (now >= deadline) return false;
      rel = to_timespec(deadline - now);
      wait_for = &rel;
    }
    // On a machine whose every CPU has work the owner sleeps on its socket,
    // whose wake-up brings it to the writer's CPU; otherwise on the futex,
    // the cheaper of the two.
    const uint32_t how = machine_busy() ? kOwnerOnSocket : kOwnerAsleep;
    const uint32_t head = m.head.load(std::memory_order_relaxed);
    const uint32_t bell = m.bell.load();
    m.readers.fetch_or(how);
    // Marked before the last look: a frame or a kick that this look misses
    // sees the mark and rings the bell (or writes the socket).
    if (m.tail.load() == head && !m.kicked.load()) {
      if (how == kOwnerAsleep) {
        futex_wait(m.bell, bell, wait_for);
      } else {
        pollfd p{wake_read_fd_, POLLIN, 0};
        ::ppoll(&p, 1, wait_for, nullptr);
        drain_wake_ups();
      }
    }
    m.readers.fetch_and(~how);
  }
}

void inbox_ring::kick() {
  mem_->kicked.store(1);
  wake_readers(mem_->readers.load() & kOwnerSleeps);
}

void inbox_ring::hold_writers_lock() { lock(*mem_, 0); }

bool inbox_ring::take_kick() { return mem_->kicked.load(std::memory_order_relaxed) && mem_->kicked.exchange(0); }

void inbox_ring::close() {
  ring_memory& m = *mem_;
  // Under the lock when it is free, so that no writer adds a frame after
  // it; the owner waits for no holder (a frame that still comes is never
  // answered, and its sender hears of the end from its link).
  const bool held = lock(m, UINT64_MAX) == locked::yes;
  m.closed.store(1);
  if (held) ::pthread_mutex_unlock(&m.lock);
  futex_wake(m.head, INT_MAX);  // writers waiting for room give up
}

void inbox_ring::arm_events() {
  uint64_t count;
  while (::read(event_fd_, &count, sizeof count) > 0) {
  }
  mem_->readers.fetch_or(kIoArmed);
  if (mem_->tail.load() != mem_->head.load(std::memory_order_relaxed)) post_event();
}

void inbox_ring::disarm_events() { mem_->readers.fetch_and(~kIoArmed); }

}  // namespace hb::win
