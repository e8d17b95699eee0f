// A thread's inbox ring on its own: frames from another process in order
// across the ring's end, the room a full ring waits for (a sender's wait
// ending too for what comes to its own inbox), its close, the events its
// I/O thread polls and that tell of room, and descriptors that are no inbox.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "hb_test.h"
#include "window/ipc_frames.h"
#include "window/ipc_ring.h"
#include "window/machine_load.h"

namespace hb::win {
namespace {

constexpr int kDeadlineMs = 10000;

constexpr auto yes = inbox_ring::written::yes;
constexpr auto full = inbox_ring::written::full;
constexpr auto gone = inbox_ring::written::gone;
constexpr auto held = inbox_ring::written::held;
constexpr auto woken = inbox_ring::written::woken;

frame numbered(uint64_t n) {
  frame f{};
  f.kind = kSend;
  f.seq = n;
  return f;
}

bool raised(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// The owner sleeps on the ring's futex, or on its wake-up socket while
// every CPU of the machine has work: each test that wakes it runs both ways.
class InboxRingSleep : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { hold_machine_busy(GetParam() ? 1 : 0); }
  void TearDown() override { hold_machine_busy(-1); }
};
INSTANTIATE_TEST_SUITE_P(Ways, InboxRingSleep, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnTheSocket" : "OnTheFutex"; });

// More frames than the ring holds, from a child process: the writer waits
// for room, the reader sleeps and is woken, and nothing is lost or reordered.
TEST_P(InboxRingSleep, FramesFromAnotherProcessArriveInOrderPastTheRingsEnd) {
  auto ring = inbox_ring::create();
  ASSERT_TRUE(ring);
  constexpr uint64_t kFrames = 1000;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (uint64_t n = 1; n <= kFrames; ++n)
      if (ring->write(numbered(n)) != yes) ::_exit(1);
    ::_exit(0);
  }
  for (uint64_t n = 1; n <= kFrames; ++n) {
    frame f{};
    ASSERT_TRUE(ring->wait_read(&f, kDeadlineMs)) << "frame " << n;
    ASSERT_EQ(f.seq, n);
  }
  int code = -1;
  ASSERT_TRUE(hbtest::child_ended(child, kDeadlineMs, "the writing child's end", &code));
  EXPECT_EQ(code, 0);
}

TEST(InboxRing, AFullRingRefusesOrWaitsAndACloseReleasesItsWriters) {
  auto ring = inbox_ring::create();
  ASSERT_TRUE(ring);
  uint64_t written = 0;
  while (ring->write(numbered(written + 1), 0) == yes) ++written;
  EXPECT_GT(written, 0u);
  EXPECT_EQ(ring->write(numbered(0), 20), full);  // no room comes
  EXPECT_EQ(ring->write(numbered(0), 0, nullptr, true), full);

  // A writer waiting for room gets it as soon as a frame is read.
  auto waiting = std::async(std::launch::async, [&] { return ring->write(numbered(written + 1)); });
  frame f{};
  ASSERT_TRUE(ring->try_read(&f));
  EXPECT_EQ(f.seq, 1u);
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), yes);

  // One waiting when the owner closes gives up; what came stays readable.
  auto refused = std::async(std::launch::async, [&] { return ring->write(numbered(0)); });
  ring->close();
  ASSERT_EQ(refused.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(refused.get(), gone);
  EXPECT_EQ(ring->write(numbered(0), 0), gone);
  uint64_t next = 2;
  while (ring->try_read(&f)) EXPECT_EQ(f.seq, next++);
  EXPECT_EQ(next, written + 2);
  EXPECT_FALSE(ring->wait_read(&f, 0));
}

// A sender waiting for room in a full ring: a frame or a kick in its own
// inbox ends the wait (and is left there), room lets its frame in, and
// none by its time-out says full. While the ring's room is watched, each
// frame read raises the room event.
TEST(InboxRing, ASenderWaitingForRoomWakesForItsOwnInboxAndReadsRaiseAWatchedRoom) {
  auto ring = inbox_ring::create(), mine = inbox_ring::create();
  ASSERT_TRUE(ring && mine);
  uint64_t written = 0;
  while (ring->write(numbered(written + 1), 0) == yes) ++written;
  auto wait_for_room = [&] {
    return std::async(std::launch::async, [&] {
      bool woke = false;
      return ring->send_write(numbered(0), kDeadlineMs, *mine, &woke);
    });
  };
  auto waiting = wait_for_room();
  ASSERT_EQ(mine->write(numbered(1)), yes);
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), woken);
  frame f{};
  EXPECT_TRUE(mine->try_read(&f));
  waiting = wait_for_room();
  mine->kick();
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), woken);
  EXPECT_TRUE(mine->take_kick());
  EXPECT_EQ(ring->send_write(numbered(0), 20, *mine, nullptr), full);

  EXPECT_FALSE(raised(ring->room_fd()));
  ring->watch_room(true);
  waiting = wait_for_room();
  ASSERT_TRUE(ring->try_read(&f));
  EXPECT_TRUE(raised(ring->room_fd()));
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), yes);
  ring->watch_room(false);
}

TEST(InboxRing, TheEventIsRaisedOnlyWhileArmedAndForFramesAlreadyThere) {
  auto ring = inbox_ring::create();
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->write(numbered(1)), yes);
  EXPECT_FALSE(raised(ring->event_fd()));
  ring->arm_events();
  EXPECT_TRUE(raised(ring->event_fd()));  // the frame that came before
  frame f{};
  ASSERT_TRUE(ring->try_read(&f));
  ring->arm_events();
  EXPECT_FALSE(raised(ring->event_fd()));
  ASSERT_EQ(ring->write(numbered(2)), yes);
  EXPECT_TRUE(raised(ring->event_fd()));
  ASSERT_TRUE(ring->try_read(&f));
  ring->arm_events();
  ring->disarm_events();
  ASSERT_EQ(ring->write(numbered(3)), yes);
  EXPECT_FALSE(raised(ring->event_fd()));
}

// Whether the kernel has a thread of this process asleep (state 'S').
// Asleep in the ring's own wait: on the futex or in the poll of its
// socket, not anywhere else on its way there. A thread of this process, or
// the main thread of another.
bool asleep(pid_t tid, pid_t process = 0) {
  const std::string at = "/proc/" + (process ? std::to_string(process) : std::string("self")) + "/task/" +
                         std::to_string(tid);
  std::ifstream stat(at + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size() || line[name_end + 2] != 'S') return false;
  std::ifstream call(at + "/syscall");
  long number = -1;
  call >> number;
  return number == SYS_futex || number == SYS_ppoll;
}

// A writer whose owner died asleep on its wake-up socket goes on: the
// wake-up it sends to nobody neither ends it (no SIGPIPE) nor waits.
TEST(InboxRing, AnOwnerThatDiedAsleepOnItsSocketLeavesItsWritersAlive) {
  int link[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
  const pid_t owner = ::fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    hold_machine_busy(1);
    auto ring = inbox_ring::create();
    if (!ring) ::_exit(1);
    const frame_fds mine = ring->descriptors();
    if (!send_frame(link[1], numbered(0), &mine)) ::_exit(1);
    frame f{};
    ring->wait_read(&f, -1);
    ::_exit(0);
  }
  ::close(link[1]);
  frame hello{};
  frame_fds theirs;
  ASSERT_EQ(recv_frame(link[0], &hello, false, &theirs), 1);
  ::close(link[0]);
  auto ring = inbox_ring::open(theirs);
  ASSERT_TRUE(ring);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (!asleep(owner, owner) && std::chrono::steady_clock::now() < until) ::sched_yield();
  ASSERT_TRUE(asleep(owner, owner));
  ::kill(owner, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(owner, &status, 0), owner);
  bool woke = false;
  EXPECT_EQ(ring->write(numbered(1), 0, &woke), yes);  // into a ring nobody reads now
  EXPECT_TRUE(woke);
}

// A write tells its writer whether the owner slept in its wait for frames
// and was woken for it (the writer then waits long enough for that wake-up);
// an owner that is not waiting, even with its I/O thread armed, was not.
TEST_P(InboxRingSleep, AWriteSaysWhetherItWokeTheOwnerAsleepInItsWait) {
  auto ring = inbox_ring::create();
  ASSERT_TRUE(ring);
  bool woke = true;
  ASSERT_EQ(ring->write(numbered(1), -1, &woke), yes);
  EXPECT_FALSE(woke);
  ring->arm_events();
  woke = true;
  ASSERT_EQ(ring->write(numbered(2), -1, &woke), yes);
  EXPECT_FALSE(woke);
  ring->disarm_events();
  frame f{};
  while (ring->try_read(&f)) {
  }

  std::promise<pid_t> started;
  auto reader = std::async(std::launch::async, [&] {
    started.set_value(static_cast<pid_t>(::gettid()));
    frame got{};
    return ring->wait_read(&got, kDeadlineMs) ? got.seq : 0;
  });
  const pid_t tid = started.get_future().get();
  // The reader marks its sleep before it sleeps: once the kernel has it
  // asleep, the mark is there.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (!asleep(tid) && std::chrono::steady_clock::now() < until) ::sched_yield();
  ASSERT_TRUE(asleep(tid));
  woke = false;
  ASSERT_EQ(ring->write(numbered(3), -1, &woke), yes);
  EXPECT_TRUE(woke);
  ASSERT_EQ(reader.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(reader.get(), 3u);
}

// A kick wakes the owner asleep in its wait without a frame; one that came
// before the wait ends it at once, so no wake-up of its own process is lost.
TEST_P(InboxRingSleep, AKickWakesTheOwnerWithoutAFrameAndOneBeforeItsWaitIsNotLost) {
  auto ring = inbox_ring::create();
  ASSERT_TRUE(ring);
  std::promise<pid_t> started;
  auto reader = std::async(std::launch::async, [&] {
    started.set_value(static_cast<pid_t>(::gettid()));
    frame got{};
    return ring->wait_read(&got, -1);
  });
  const pid_t tid = started.get_future().get();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (!asleep(tid) && std::chrono::steady_clock::now() < until) ::sched_yield();
  ASSERT_TRUE(asleep(tid));
  ring->kick();
  const bool woken = reader.wait_for(std::chrono::milliseconds(kDeadlineMs)) == std::future_status::ready;
  if (!woken) ring->write(numbered(1));  // lets the reader go
  ASSERT_TRUE(woken);
  EXPECT_FALSE(reader.get());

  ring->kick();
  auto early = std::async(std::launch::async, [&] {
    frame got{};
    return ring->wait_read(&got, -1);
  });
  const bool ended = early.wait_for(std::chrono::milliseconds(kDeadlineMs)) == std::future_status::ready;
  if (!ended) ring->write(numbered(2));
  ASSERT_TRUE(ended);
  EXPECT_FALSE(early.get());
  // Taken: the next wait sleeps until a frame comes.
  frame got{};
  EXPECT_FALSE(ring->wait_read(&got, 0));
  ASSERT_EQ(ring->write(numbered(3)), yes);
  EXPECT_TRUE(ring->wait_read(&got, kDeadlineMs));
  EXPECT_EQ(got.seq, 3u);
}

// A writer of another process stopped while it holds the writers' lock: the
// other writers give up at their time-out as at a full ring, the owner's
// own process still wakes it, and once that writer ends the lock is free.
TEST_P(InboxRingSleep, AWriterStoppedHoldingTheLockHoldsNobodyPastTheirTime) {
  auto ring = inbox_ring::create();
  ASSERT_TRUE(ring);
  int told[2];
  ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ring->hold_writers_lock();
    const char one = 1;
    if (::write(told[1], &one, 1) != 1) ::_exit(1);
    ::raise(SIGSTOP);
    ::_exit(0);  // ends holding it
  }
  ::close(told[1]);
  pollfd p{told[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, kDeadlineMs), 1);
  ::close(told[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(status));

  auto timed = std::async(std::launch::async, [&] { return ring->write(numbered(1), 20); });
  ASSERT_EQ(timed.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
  EXPECT_EQ(timed.get(), full);
  EXPECT_EQ(ring->write(numbered(1), 0), full);
  EXPECT_EQ(ring->write(numbered(1), 0, nullptr, true), full);
  auto mine = inbox_ring::create();
  ASSERT_TRUE(mine);
  EXPECT_EQ(ring->send_write(numbered(1), -1, *mine, nullptr), held);  // a sender waits for it no time
  auto owner = std::async(std::launch::async, [&] {
    frame got{};
    return ring->wait_read(&got, -1);
  });
  ring->kick();
  const bool woken = owner.wait_for(std::chrono::milliseconds(kDeadlineMs)) == std::future_status::ready;
  ::kill(holder, SIGCONT);
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  // The lock of a writer that ended is free (and a frame lets an owner
  // still asleep go).
  ASSERT_EQ(ring->write(numbered(2), 0), yes);
  ASSERT_TRUE(woken);
  EXPECT_FALSE(owner.get());  // the kick: no frame
  frame got{};
  ASSERT_TRUE(ring->wait_read(&got, 0));
  EXPECT_EQ(got.seq, 2u);
}

// A peer's descriptors are mapped only when they are an inbox: memory it
// could shrink under the reader, of another size, with no event beside it,
// with no local stream socket for its wake-up or no event for its room is
// refused.
TEST(InboxRing, DescriptorsThatAreNoInboxAreRefused) {
  auto good = inbox_ring::create();
  ASSERT_TRUE(good);
  const frame_fds theirs = good->descriptors();
  const auto size = ::lseek(theirs.fd[0], 0, SEEK_END);
  ASSERT_GT(size, 0);
  auto memory = [&](off_t bytes, bool sealed) {
    const int fd = ::memfd_create("not-an-inbox", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (::ftruncate(fd, bytes) != 0) return -1;
    if (sealed) ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW);
    return fd;
  };
  auto event = [] { return ::eventfd(0, EFD_CLOEXEC); };
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  int datagrams[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagrams), 0);
  auto wake = [&] { return ::dup(theirs.fd[2]); };
  auto room = [&] { return ::dup(theirs.fd[3]); };
  const struct {
    const char* what;
    frame_fds fds;
  } cases[] = {
      {"unsealed memory", {{memory(size, false), event(), wake(), room()}}},
      {"memory of another size", {{memory(size / 2, true), event(), wake(), room()}}},
      {"sealed memory of the size, never set up", {{memory(size, true), event(), wake(), room()}}},
      {"a pipe for the event", {{::dup(theirs.fd[0]), ::dup(pipe_fds[0]), wake(), room()}}},
      {"no event", {{::dup(theirs.fd[0]), -1, wake(), room()}}},
      {"no wake-up socket", {{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), -1, room()}}},
      {"an event for the wake-up socket", {{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), event(), room()}}},
      {"a pipe for the wake-up socket", {{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), ::dup(pipe_fds[1]), room()}}},
      {"a datagram socket for the wake-up", {{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), ::dup(datagrams[0]), room()}}},
      {"no room event", {{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), wake(), -1}}},
      {"a pipe for the room event", {{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), wake(), ::dup(pipe_fds[0])}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(inbox_ring::open(c.fds)) << c.what;
  for (int d : {pipe_fds[0], pipe_fds[1], datagrams[0], datagrams[1]}) ::close(d);

  auto opened = inbox_ring::open({{::dup(theirs.fd[0]), ::dup(theirs.fd[1]), wake(), room()}});
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->write(numbered(7)), yes);
  frame f{};
  ASSERT_TRUE(good->try_read(&f));
  EXPECT_EQ(f.seq, 7u);
}

}  // namespace
}  // namespace hb::win
