// Wake words: futex sleeps on one or several words, the waiter's own word of the fallback, the wake-up count.
#include "core/wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <hb_testing.h>

#include "core/peers.h"

namespace hb {
namespace {

std::atomic_ref<uint32_t> ref(uint32_t& w) { return std::atomic_ref<uint32_t>(w); }

thread_local uint32_t t_wakeups = 0;

// futex_waitv came with Linux 5.16; a kernel that says so must also take it
// (a sandbox may refuse it).
bool probe_waitv() {
  utsname u{};
  if (::uname(&u) != 0) return false;
  int major = 0, minor = 0;
  if (std::sscanf(u.release, "%d.%d", &major, &minor) != 2) return false;
  if (major < 5 || (major == 5 && minor < 16)) return false;
  uint32_t word = 0;
  futex_waitv probe{};
  probe.val = 1;  // not the word's value: answers EAGAIN at once
  probe.uaddr = reinterpret_cast<uintptr_t>(&word);
  probe.flags = FUTEX_32;
  long r = ::syscall(SYS_futex_waitv, &probe, 1, 0, nullptr, CLOCK_MONOTONIC);
  return r == -1 && errno == EAGAIN;
}

std::atomic<bool> g_force_fallback{false};

bool kernel_has_waitv() {
  static const bool has = probe_waitv();
  return has;
}

// The calling thread's word of the fallback; given back when the thread ends.
struct own_word {
  int index = -1;
  int32_t pid = 0;  // a forked child takes a word of its own
  ~own_word() {
    if (index < 0 || pid != current_pid()) return;
    shared_lock g;
    waiter_word& w = shared_waiter(index);
    ++w.serial;
    w.pid = 0;
    w.tid = 0;
  }
};
thread_local own_word t_own;

// Whether an entry of an object's list names no live waiter any more.
bool entry_stale(uint32_t entry, bool check_owner) {
  int index = static_cast<int>(entry & 0xFFFF) - 1;
  if (index < 0 || index >= kWaiterWords) return true;
  waiter_word& w = shared_waiter(index);
  if (w.pid == 0 || (w.serial & 0xFFFF) != entry >> 16) return true;
  return check_owner && !holder_alive(w.pid, w.started);
}

timespec to_timespec(uint64_t ns) {
  return timespec{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
}

}  // namespace

uint64_t steady_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void wake_word(uint32_t* word) {
  ::syscall(SYS_futex, word, FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

void wake_list::wake_all() {
  for (int i = 0; i < n_; ++i) wake_word(words_[i]);
  n_ = 0;
}

void state_changed(sync_state& s, wake_list& out) {
  ref(s.wake).fetch_add(1);
  if (ref(s.sleepers).load() != 0) out.add(&s.wake);
  for (uint32_t& entry : s.listed) {
    if (entry == 0) continue;
    if (entry_stale(entry, false)) {
      entry = 0;
      continue;
    }
    uint32_t& word = shared_waiter(static_cast<int>(entry & 0xFFFF) - 1).word;
    ref(word).fetch_add(1);
    out.add(&word);
  }
}

bool use_waitv() { return !g_force_fallback.load(std::memory_order_relaxed) && kernel_has_waitv(); }
void force_wait_fallback(bool on) { g_force_fallback.store(on); }

int own_waiter_index() {
  if (t_own.index >= 0 && t_own.pid == current_pid()) return t_own.index;
  int found = -1;
  for (int pass = 0; pass < 2 && found < 0; ++pass)
    for (int i = 0; i < kWaiterWords && found < 0; ++i) {
      waiter_word& w = shared_waiter(i);
      // Words of ended threads are taken back only when no word is free.
      if (w.pid == 0 || (pass == 1 && !thread_alive(w.pid, w.tid))) found = i;
    }
  if (found < 0) return -1;
  waiter_word& w = shared_waiter(found);
  ++w.serial;
  w.pid = current_pid();
  w.tid = current_tid();
  w.started = own_start_time();
  t_own.index = found;
  t_own.pid = w.pid;
  return found;
}

uint32_t waiter_entry(int index) {
  return ((shared_waiter(index).serial & 0xFFFF) << 16) | static_cast<uint32_t>(index + 1);
}

bool list_waiter(sync_state& s, uint32_t entry) {
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t& e : s.listed)
      if (e == 0 || entry_stale(e, pass == 1)) {
        e = entry;
        return true;
      }
  return false;
}

void unlist_waiter(sync_state& s, uint32_t entry) {
  for (uint32_t& e : s.listed)
    if (e == entry) e = 0;
}

void sleep_on_words(const wait_word* words, int n, uint64_t deadline_ns) {
  long r;
  if (n == 1) {
    timespec rel{};
    if (deadline_ns) {
      uint64_t now = steady_ns();
      rel = to_timespec(deadline_ns > now ? deadline_ns - now : 0);
    }
    r = ::syscall(SYS_futex, words[0].word, FUTEX_WAIT, words[0].expected, deadline_ns ? &rel : nullptr, nullptr, 0);
  } else {
    futex_waitv v[FUTEX_WAITV_MAX];
    for (int i = 0; i < n && i < FUTEX_WAITV_MAX; ++i) {
      v[i] = futex_waitv{};
      v[i].val = words[i].expected;
      v[i].uaddr = reinterpret_cast<uintptr_t>(words[i].word);
      v[i].flags = FUTEX_32;
    }
    timespec abs = to_timespec(deadline_ns);
    r = ::syscall(SYS_futex_waitv, v, n < FUTEX_WAITV_MAX ? n : FUTEX_WAITV_MAX, 0, deadline_ns ? &abs : nullptr,
                  CLOCK_MONOTONIC);
  }
  if (r < 0 && errno == ETIMEDOUT) return;
  note_wakeup();
}

void note_wakeup() { ++t_wakeups; }
uint32_t thread_wakeups() { return t_wakeups; }

}  // namespace hb

WINBASEAPI DWORD HbWaitWakeups(void) { return hb::thread_wakeups(); }
WINBASEAPI void HbSetWaitFallback(BOOL on) { hb::force_wait_fallback(on != FALSE); }
