// Peer processes: identities read once, liveness by a kept pidfd, or by a life file where the pid says nothing.
#include "core/peers.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/root.h"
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
  // Life files of processes this one cannot see, open while their lock is
  // held, so that asking again costs one fcntl.
  std::map<std::pair<int32_t, uint64_t>, int> lives;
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

constexpr char kLifePrefix[] = "life-";
constexpr char kNewSuffix[] = "-new";

std::string life_path(int32_t pid, uint64_t started) {
  return runtime_dir() + "/" + kLifePrefix + std::to_string(pid) + "-" + std::to_string(started);
}

flock whole_file(short type) {
  flock l{};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  return l;
}

// Whether some process holds a lock on the open file.
bool lock_held(int fd) {
  flock l = whole_file(F_WRLCK);
  return ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

int open_life(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); }

// This process's life file: the pid that made it, the descriptor that
// holds the lock (-1 when none could be made) and its name.
std::mutex g_life_m;
std::atomic<int32_t> g_life_pid{0};
int g_life_fd = -1;
std::string g_life_path;
int32_t g_life_retry_pid = 0;  // the last try failed for this pid; next try then
time_t g_life_retry_at = 0;

// Removes a life file nobody holds. Taking its lock first keeps a file that
// a process is about to lock: files appear under their names only locked.
void remove_if_ended(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  flock l = whole_file(F_WRLCK);
  struct stat opened{}, named{};
  if (::fcntl(fd, F_SETLK, &l) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
    ::unlink(path.c_str());
  ::close(fd);  // lets go of the lock taken here
}

// Calls fn(name, pid, started, made) for each life file of the folder
// (made: a file still being made, "-new").
template <typename Fn>
void each_life_file(Fn fn) {
  DIR* dir = ::opendir(runtime_dir().c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strncmp(name, kLifePrefix, sizeof kLifePrefix - 1) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name + sizeof kLifePrefix - 1, &end, 10);
    if (pid <= 0 || !end || *end != '-') continue;
    const uint64_t started = std::strtoull(end + 1, &end, 10);
    const bool made = std::strcmp(end, kNewSuffix) == 0;
    if (!made && *end) continue;
    fn(std::string(name), static_cast<int32_t>(pid), started, made);
  }
  ::closedir(dir);
}

// Locks a fresh file and gives it its name only then; -1 when it cannot
// be made, or a live process of another namespace that took the same pid
// at the same tick holds the name already (its lock then stands for both).
int make_life_file(const std::string& path) {
  const std::string fresh = path + kNewSuffix;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ::unlink(fresh.c_str());  // only this process names a file so
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    flock l = whole_file(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &l) != 0) {
      ::close(fd);
      continue;  // a clean-up elsewhere holds it for a moment
    }
    const int there = open_life(path);
    const bool taken = there >= 0 && lock_held(there);
    if (there >= 0) ::close(there);
    if (taken) {
      ::unlink(fresh.c_str());
      ::close(fd);
      return -1;
    }
    // Replaces what an ended process of the same name left.
    if (::rename(fresh.c_str(), path.c_str()) == 0) return fd;
    ::close(fd);  // removed by a clean-up before it was locked: again
  }
  return -1;
}

// Whether pid names a live process here, started at `started` (0: any).
bool seen_alive(int32_t pid, uint64_t started) {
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

}  // namespace

void keep_life_file() {
  const int32_t pid = current_pid();
  if (g_life_pid.load(std::memory_order_acquire) == pid) return;
  // A fork taken while another thread makes the file leaves the child a
  // usable lock. The file stays after the end, unlocked, until the next
  // process that makes its own removes it: while this one ends, its holds
  // still count.
  static const bool hooked = [] {
    return pthread_atfork([] { g_life_m.lock(); }, [] { g_life_m.unlock(); }, [] { g_life_m.unlock(); }) == 0;
  }();
  (void)hooked;
  std::lock_guard<std::mutex> g(g_life_m);
  if (g_life_pid.load() == pid) return;
  // Without its file a process's mutexes may be taken for abandoned
  // elsewhere: one that could not make it (out of descriptors, say) tries
  // again, once a second at most.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (g_life_retry_pid == pid && now.tv_sec < g_life_retry_at) return;
  // A forked child's copy of its parent's descriptor: closing it leaves the
  // parent's lock, which belongs to the parent alone.
  if (g_life_fd >= 0) ::close(g_life_fd);
  g_life_path = life_path(pid, own_start_time());
  each_life_file([](const std::string& name, int32_t, uint64_t, bool) {
    const std::string path = runtime_dir() + "/" + name;
    if (path != g_life_path && path != g_life_path + kNewSuffix) remove_if_ended(path);
  });
  g_life_fd = make_life_file(g_life_path);
  if (g_life_fd < 0) {
    g_life_retry_pid = pid;
    g_life_retry_at = now.tv_sec + 1;
    return;
  }
  g_life_pid.store(pid, std::memory_order_release);
}

bool life_file_held(int32_t pid, uint64_t started) {
  if (pid <= 0 || started == 0) return false;
  if (pid == current_pid() && started == own_start_time()) return true;
  peer_table& t = peers();
  std::lock_guard<std::mutex> g(t.m);
  const auto key = std::make_pair(pid, started);
  auto it = t.lives.find(key);
  if (it != t.lives.end()) {
    if (lock_held(it->second)) return true;
    ::close(it->second);
    t.lives.erase(it);  // a process that replaced its image makes a new file
  }
  const int fd = open_life(life_path(pid, started));
  if (fd < 0) return false;
  if (!lock_held(fd)) {
    ::close(fd);
    return false;
  }
  t.lives.emplace(key, fd);
  return true;
}

bool other_life_held(int32_t pid, uint64_t except) {
  bool held = false;
  each_life_file([&](const std::string&, int32_t named, uint64_t started, bool made) {
    if (!held && !made && named == pid && started != except) held = life_file_held(pid, started);
  });
  return held;
}

uint64_t process_start_time(int32_t pid, char* state) {
  char path[64];
  // Its own entry is read through "self": /proc may be another pid
  // namespace's, where the pid names some other process.
  if (pid == current_pid()) std::snprintf(path, sizeof path, "/proc/self/stat");
  else std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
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
  if (pid == current_pid()) return started == 0 || started == own_start_time() || life_file_held(pid, started);
  // Not seen here: it may run in another pid namespace.
  return seen_alive(pid, started) || (started != 0 && life_file_held(pid, started));
}

}  // namespace hb
