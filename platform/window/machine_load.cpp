// The machine's runnable threads against its CPUs, from /proc/loadavg.
#include "window/machine_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace hb::win {

namespace {

constexpr int64_t kLookEveryNs = 20000000;

std::atomic<int> g_held{-1};

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// No machine runs more threads than this; a longer number is no count.
constexpr long kMostRunnable = 1000000;

// A number of digits at text[at] (and where it ends); -1 when none is there
// or it is above kMostRunnable.
long number_at(const char* text, size_t length, size_t* at) {
  long value = -1;
  for (; *at < length && text[*at] >= '0' && text[*at] <= '9'; ++*at) {
    value = (value < 0 ? 0 : value * 10) + (text[*at] - '0');
    if (value > kMostRunnable) return -1;
  }
  return value;
}

// One look: the count read now against the CPUs; not busy when unreadable.
bool look_busy() {
  static const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  static const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  char text[128];
  const ssize_t n = fd >= 0 ? ::pread(fd, text, sizeof text, 0) : -1;
  const int runnable = n > 0 ? runnable_in_loadavg(text, static_cast<size_t>(n)) : -1;
  return cpus > 0 && runnable > cpus;
}

}  // namespace

int runnable_in_loadavg(const char* text, size_t length) {
  // Three load averages, then "runnable/total".
  size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    while (at < length && text[at] != ' ') ++at;
    while (at < length && text[at] == ' ') ++at;
  }
  const long runnable = number_at(text, length, &at);
  if (runnable < 0 || at >= length || text[at] != '/') return -1;
  return static_cast<int>(runnable);
}

void hold_machine_busy(int answer) { g_held.store(answer, std::memory_order_relaxed); }

bool machine_busy() {
  if (const int held = g_held.load(std::memory_order_relaxed); held >= 0) return held != 0;
  // Shared by the process's threads: one of them looks when the last look
  // is old, the others take its answer meanwhile.
  static std::atomic<int64_t> next_look{0};
  static std::atomic<bool> busy{false};
  const int64_t now = now_ns();
  int64_t due = next_look.load(std::memory_order_relaxed);
  if (now < due || !next_look.compare_exchange_strong(due, now + kLookEveryNs, std::memory_order_relaxed))
    return busy.load(std::memory_order_relaxed);
  const bool seen = look_busy();
  busy.store(seen, std::memory_order_relaxed);
  return seen;
}

}  // namespace hb::win
