// The root's shared table of named kernel objects, mapped by every process of the root.
#include "core/shared.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/peers.h"
#include "core/robust_mutex.h"
#include "core/root.h"

namespace hb {
namespace {

constexpr uint32_t kMagic = 0x48424b34;  // "HBK4"
constexpr int kSlots = 1024;

struct shared_table {
  uint32_t magic;
  uint32_t next_serial;
  pthread_mutex_t lock;
  int32_t used;  // slots below this index may be in use
  shared_slot slots[kSlots];
  waiter_word waiters[kWaiterWords];
};

shared_table* map_table() {
  std::string path = runtime_dir() + "/kobjects-" + root_tag();
  // Never through a link: the runtime folder is private, and a link there is
  // a plant.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) root_unusable(path, errno == ELOOP ? "a symbolic link" : errno_reason(errno));
  struct stat st{};
  if (::fstat(fd, &st) != 0) root_unusable(path, errno_reason(errno));
  // Checked as the folders are: a file of another user there was planted.
  if (!S_ISREG(st.st_mode)) root_unusable(path, "not a file");
  if (st.st_uid != ::geteuid())
    root_unusable(path, "owned by another user (uid " + std::to_string(st.st_uid) + ")");
  ::flock(fd, LOCK_EX);
  ::fstat(fd, &st);
  bool fresh = st.st_size < static_cast<off_t>(sizeof(shared_table));
  if (fresh && ::ftruncate(fd, sizeof(shared_table)) != 0) std::abort();
  void* p = ::mmap(nullptr, sizeof(shared_table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) std::abort();
  auto* t = static_cast<shared_table*>(p);
  if (fresh || t->magic != kMagic) {
    std::memset(static_cast<void*>(t), 0, sizeof(shared_table));
    init_robust_shared_mutex(t->lock);
    t->next_serial = 1;
    t->magic = kMagic;
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return t;
}

shared_table& table() {
  static shared_table* t = map_table();
  return *t;
}

bool process_alive(int32_t pid) { return holder_alive(pid, 0); }

// Whether this thread holds the table's lock: the table's mutators assert
// it (tracked only where asserts are on).
#ifndef NDEBUG
thread_local bool t_lock_held = false;
void note_lock_held(bool held) {
  t_lock_held = held;
}
#else
void note_lock_held(bool) {}
#endif

uint32_t hash_name(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

void free_slot(int index) {
  assert(t_lock_held);
  auto& s = table().slots[index];
  if (s.kind == shared_kind::section) ::unlink(shared_section_path(index).c_str());
  std::memset(static_cast<void*>(&s), 0, sizeof s);
}

// Drops holders whose process has ended; true when somebody still holds it.
bool purge(int index) {
  assert(t_lock_held);
  auto& s = table().slots[index];
  bool any = false;
  for (auto& h : s.holders) {
    if (h.pid == 0) continue;
    if (!holder_alive(h.pid, h.started)) {
      h = shared_holder{};
      continue;
    }
    any = true;
  }
  return any;
}

}  // namespace

namespace {
std::atomic<int32_t> g_pid{0};
thread_local int32_t t_tid = 0;
// A forked child is another process with another thread.
void forget_pid() {
  g_pid.store(0);
  t_tid = 0;
}
}  // namespace

int32_t current_pid() {
  int32_t pid = g_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    static const bool hooked = [] { return pthread_atfork(nullptr, nullptr, forget_pid) == 0; }();
    (void)hooked;
    pid = static_cast<int32_t>(::getpid());
    g_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

int32_t current_tid() {
  if (t_tid == 0) t_tid = static_cast<int32_t>(::syscall(SYS_gettid));
  return t_tid;
}

namespace {

// Whether thread tid of process pid runs, as this pid namespace sees them.
bool thread_seen_alive(int32_t pid, int32_t tid) {
  if (::syscall(SYS_tgkill, pid, tid, 0) != 0 && errno == ESRCH) return false;
  char path[96];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, tid);
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* close = std::strrchr(buf, ')');
  if (close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X')) return false;
  return process_alive(pid);
}

}  // namespace

bool thread_alive(int32_t pid, int32_t tid) {
  // Every process that can own a named object keeps a life file. The pid
  // names a thread here only when the process of that pid here keeps one:
  // else it is some other process (init, say) and the owner is elsewhere.
  const uint64_t here = process_start_time(pid);
  if (here != 0 && life_file_held(pid, here) && thread_seen_alive(pid, tid)) return true;
  // The threads of a process of another pid namespace cannot be looked at
  // from here: while a process that names itself pid there lives, they are
  // taken to run.
  return other_life_held(pid, here);
}

shared_lock::shared_lock() {
  shared_table& t = table();
  // Before the first hold this process may take: what it holds must not
  // look ended to a process of another pid namespace.
  keep_life_file();
  int rc = pthread_mutex_lock(&t.lock);
  // The last holder died inside the lock: the table's records stay usable
  // (each change is a few stores), so carry on.
  if (rc == EOWNERDEAD) pthread_mutex_consistent(&table().lock);
  note_lock_held(true);
}

shared_lock::~shared_lock() {
  note_lock_held(false);
  pthread_mutex_unlock(&table().lock);
}

waiter_word& shared_waiter(int index) { return table().waiters[index]; }

int shared_find(shared_kind kind, const std::string& name, shared_kind* found_kind) {
  auto& t = table();
  uint32_t h = hash_name(name);
  for (int i = 0; i < t.used; ++i) {
    auto& s = t.slots[i];
    if (s.kind == shared_kind::free || s.name_hash != h || name != s.name) continue;
    bool same_space = s.kind == kind ||
                      (kind != shared_kind::file_share && s.kind != shared_kind::file_share);
    if (!same_space) continue;
    if (!purge(i)) {
      free_slot(i);
      continue;
    }
    if (found_kind) *found_kind = s.kind;
    return i;
  }
  return -1;
}

int shared_create(shared_kind kind, const std::string& name) {
  assert(t_lock_held);
  auto& t = table();
  if (name.size() > kSharedNameMax) return -1;
  int index = -1;
  for (int i = 0; i < t.used && index < 0; ++i)
    if (t.slots[i].kind == shared_kind::free) index = i;
  if (index < 0 && t.used < kSlots) index = t.used++;
  // Full: take back slots whose holders have all ended.
  for (int i = 0; i < kSlots && index < 0; ++i)
    if (!purge(i)) {
      free_slot(i);
      index = i;
    }
  if (index < 0) return -1;
  auto& s = t.slots[index];
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.kind = kind;
  s.serial = t.next_serial++;
  s.name_hash = hash_name(name);
  std::memcpy(s.name, name.data(), name.size());
  shared_hold(index);
  return index;
}

bool holder_alive(int32_t pid, uint64_t started) { return peer_alive(pid, started); }

bool holder_is_me(const shared_holder& h) { return h.pid == current_pid() && h.started == own_start_time(); }

shared_slot& shared_at(int index) { return table().slots[index]; }

shared_holder* shared_hold(int index) {
  assert(t_lock_held);
  auto& s = table().slots[index];
  int32_t pid = current_pid();
  shared_holder* empty = nullptr;
  for (auto& h : s.holders) {
    if (holder_is_me(h)) {
      ++h.count;
      return &h;
    }
    if (h.pid == 0 && !empty) empty = &h;
  }
  if (!empty) {
    // Make room from holders that have ended.
    purge(index);
    for (auto& h : s.holders)
      if (h.pid == 0) {
        empty = &h;
        break;
      }
  }
  if (!empty) return nullptr;
  *empty = shared_holder{};
  empty->pid = pid;
  empty->count = 1;
  empty->started = own_start_time();
  return empty;
}

void shared_release(int index) {
  assert(t_lock_held);
  auto& s = table().slots[index];
  bool any = false;
  for (auto& h : s.holders) {
    if (holder_is_me(h) && h.count > 0 && --h.count == 0) h = shared_holder{};
    if (h.pid != 0) any = true;
  }
  if (!any) free_slot(index);
}

std::string shared_section_path(int index) {
  return runtime_dir() + "/section-" + std::to_string(index) + "-" +
         std::to_string(table().slots[index].serial);
}

}  // namespace hb
