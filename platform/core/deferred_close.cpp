// The closing thread: descriptors handed over are closed in turn.
#include "core/deferred_close.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <hb_testing.h>

namespace hb {
namespace {

struct closer {
  std::mutex m;
  std::condition_variable handed, closed;
  std::deque<int> fds;
  uint64_t handed_count = 0, closed_count = 0;
  // The process whose thread closes: a forked child starts one of its own.
  pid_t owner = 0;
};

// Never destroyed: the thread may still wait on it while the process ends,
// and the kernel closes what is left then.
closer& the_closer() {
  static auto* c = new closer;
  return *c;
}

void close_in_turn(closer& c) {
  std::unique_lock<std::mutex> hold(c.m);
  for (;;) {
    c.handed.wait(hold, [&] { return !c.fds.empty(); });
    const int fd = c.fds.front();
    c.fds.pop_front();
    hold.unlock();
    ::close(fd);
    hold.lock();
    ++c.closed_count;
    c.closed.notify_all();
  }
}

}  // namespace

void close_later(int fd) {
  if (fd < 0) return;
  closer& c = the_closer();
  {
    std::lock_guard<std::mutex> hold(c.m);
    const pid_t self = ::getpid();
    if (c.owner != self) {
      try {
        std::thread(close_in_turn, std::ref(c)).detach();
      } catch (const std::system_error&) {
        ::close(fd);
        return;
      }
      c.owner = self;
      // Descriptors a parent handed over before the fork are the child's
      // copies: they go with the new thread too.
      c.closed_count = c.handed_count - c.fds.size();
    }
    c.fds.push_back(fd);
    ++c.handed_count;
  }
  c.handed.notify_one();
}

void finish_deferred_closes() {
  closer& c = the_closer();
  std::unique_lock<std::mutex> hold(c.m);
  if (c.owner != ::getpid()) return;
  const uint64_t target = c.handed_count;
  c.closed.wait(hold, [&] { return c.closed_count >= target; });
}

}  // namespace hb

WINBASEAPI void HbFinishDeferredCloses(void) { hb::finish_deferred_closes(); }
