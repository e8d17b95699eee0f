// Peer processes: identities read once, liveness through a kept pidfd.
#include "core/peers.h"

#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/shared.h"

namespace hb {
namespace {

struct peer {
  uint64_t started = 0;
  int pidfd = -1;  // closed once the peer is seen ended
};

struct peer_table {
  std::mutex m;
  std::unordered_map<int32_t, peer> by_pid;
  bool no_pidfd = false;  // the kernel has none: every check reads /proc
};

peer_table& peers() {
  static auto* t = [] {
    auto* made = new peer_table;  // lives to process exit, as its pidfds do
    // A fork taken while another thread looks a peer up leaves the child
    // a usable table.
    pthread_atfork([] { peers().m.lock(); }, [] { peers().m.unlock(); }, [] { peers().m.unlock(); });
    return made;
  }();
  return *t;
}

std::atomic<uint64_t> g_own_start{0};
std::atomic<int32_t> g_own_pid{0};

// Whether a pidfd reports its process ended (it reads ready at exit).
bool pidfd_ended(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  while ((n = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
  }
  return n > 0;
}

bool alive_by_proc(int32_t pid, uint64_t started) {
  char state = 0;
  uint64_t now_started = process_start_time(pid, &state);
  if (now_started == 0 || state == 'Z' || state == 'X') return false;
  return started == 0 || now_started == started;
}

// A fresh look at pid (table lock held): a pidfd first, then the start time
// of the process it names. False when no process holds the pid.
bool resolve(peer_table& t, int32_t pid, peer& out) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    if (errno == ENOSYS || errno == EPERM) t.no_pidfd = true;
    return false;
  }
  char state = 0;
  uint64_t started = process_start_time(pid, &state);
  if (started == 0 || state == 'Z' || state == 'X' || pidfd_ended(fd)) {
    ::close(fd);
    return false;
  }
  out.started = started;
  out.pidfd = fd;
  return true;
}

}  // namespace

uint64_t process_start_time(int32_t pid, char* state) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = std::fopen(path, "re");
  if (!f) return 0;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name may hold anything: fields count from its closing ')'.
  const char* p = std::strrchr(buf, ')');
  if (!p || p[1] != ' ' || !p[2]) return 0;
  if (state) *state = p[2];
  // The start time is the 20th field after the command name.
  p += 2;
  for (int field = 0; field < 19 && p; ++field) {
    p = std::strchr(p, ' ');
    if (p) ++p;
  }
  return p ? std::strtoull(p, nullptr, 10) : 0;
}

uint64_t own_start_time() {
  int32_t pid = current_pid();
  // A forked child has a start time of its own.
  if (g_own_pid.load(std::memory_order_relaxed) != pid) {
    g_own_start.store(process_start_time(pid), std::memory_order_relaxed);
    g_own_pid.store(pid, std::memory_order_relaxed);
  }
  return g_own_start.load(std::memory_order_relaxed);
}

bool peer_alive(int32_t pid, uint64_t started) {
  if (pid <= 0) return false;
  if (pid == current_pid()) return started == 0 || started == own_start_time();
  peer_table& t = peers();
  std::lock_guard<std::mutex> g(t.m);
  if (t.no_pidfd) return alive_by_proc(pid, started);
  auto it = t.by_pid.find(pid);
  if (it != t.by_pid.end() && it->second.pidfd >= 0 && pidfd_ended(it->second.pidfd)) {
    ::close(it->second.pidfd);
    it->second.pidfd = -1;
  }
  if (it != t.by_pid.end()) {
    peer& p = it->second;
    if (p.pidfd >= 0) return started == 0 || started == p.started;  // the live holder of pid
    if (started != 0 && started == p.started) return false;         // that one has ended
    t.by_pid.erase(it);  // the pid may belong to a newer process now
  }
  peer fresh;
  if (!resolve(t, pid, fresh)) return t.no_pidfd ? alive_by_proc(pid, started) : false;
  bool same = started == 0 || started == fresh.started;
  t.by_pid.emplace(pid, fresh);
  return same;
}

}  // namespace hb
