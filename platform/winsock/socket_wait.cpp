// Sleeping socket calls: poll on their descriptors and on a wake-up of the
// thread's own, which the layer's virtual clock and closesocket ring.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <hb_testing.h>

#include "core/clock.h"
#include "winsock/socket_object.h"

namespace hb::ws {
namespace {

struct sleepers {
  std::mutex lock;
  std::unordered_set<int> wake_fds;  // of the threads asleep now
};
sleepers& all_sleepers() {
  static auto* s = new sleepers;  // lives to process exit
  return *s;
}

struct thread_wake {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ~thread_wake() {
    if (fd >= 0) ::close(fd);
  }
};
thread_local thread_wake t_wake;

void ring(int fd) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

void listen_to_the_clock() {
  static std::once_flag once;
  std::call_once(once, [] { clock_add_listener([] { wake_all_waits(); }); });
}

// Registered while asleep, so that a ring between the checks and the poll
// is not lost: the eventfd keeps it.
class asleep {
 public:
  explicit asleep(int fd) : fd_(fd) {
    auto& s = all_sleepers();
    std::lock_guard<std::mutex> g(s.lock);
    s.wake_fds.insert(fd_);
  }
  ~asleep() {
    auto& s = all_sleepers();
    std::lock_guard<std::mutex> g(s.lock);
    s.wake_fds.erase(fd_);
  }
  asleep(const asleep&) = delete;
  asleep& operator=(const asleep&) = delete;

 private:
  int fd_;
};

int poll_timeout(uint64_t deadline) {
  if (deadline == kNoDeadline) return -1;
  uint64_t now = clock_now_ms();
  if (now >= deadline) return 0;
  // The virtual clock moves only when advanced, and an advance rings.
  if (clock_is_virtual()) return -1;
  return deadline - now > INT_MAX ? INT_MAX : static_cast<int>(deadline - now);
}

}  // namespace

uint64_t deadline_after(uint32_t timeout_ms) {
  return timeout_ms == 0 ? kNoDeadline : clock_now_ms() + timeout_ms;
}

wait_end wait_for(pollfd* fds, size_t count, uint64_t deadline, const socket_object* closed) {
  listen_to_the_clock();
  if (t_wake.fd < 0) return wait_end::interrupted;
  std::vector<pollfd> all(fds, fds + count);
  all.push_back({t_wake.fd, POLLIN, 0});
  for (;;) {
    asleep registered(t_wake.fd);
    if (closed && closed->closed.load()) return wait_end::interrupted;
    // Looked at once more when the time is up, so that a time-out of 0 polls.
    int timeout = poll_timeout(deadline);
    for (pollfd& p : all) p.revents = 0;
    int n = ::poll(all.data(), all.size(), timeout);
    if (n < 0 && errno != EINTR) return wait_end::interrupted;
    if (all.back().revents) {
      uint64_t drained;
      [[maybe_unused]] ssize_t r = ::read(t_wake.fd, &drained, sizeof drained);
    }
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
      fds[i].revents = all[i].revents;
      any = any || all[i].revents != 0;
    }
    if (any) return wait_end::ready;
    if (timeout == 0 || (deadline != kNoDeadline && clock_now_ms() >= deadline)) return wait_end::timed_out;
  }
}

void wake_all_waits() {
  auto& s = all_sleepers();
  std::lock_guard<std::mutex> g(s.lock);
  for (int fd : s.wake_fds) ring(fd);
}

uint32_t waits_asleep() {
  auto& s = all_sleepers();
  std::lock_guard<std::mutex> g(s.lock);
  return static_cast<uint32_t>(s.wake_fds.size());
}

}  // namespace hb::ws

DWORD HbSocketWaitsAsleep(void) { return hb::ws::waits_asleep(); }
