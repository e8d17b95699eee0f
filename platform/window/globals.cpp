// Process-wide state of the window manager: its lock, the window map and the
// order of this process's top-level windows.
#include <sys/syscall.h>
#include <unistd.h>

#include <cassert>
#include <chrono>
#include <ctime>
#include <unordered_map>

#include "core/shared.h"
#include "win/kernel.h"
#include "window/internal.h"
#include "window/window_events.h"

namespace hb::win {
namespace {

// Finds windows by 32-bit handle and tells listeners when one is destroyed, with helpers for
// thread id, process id and time beside them. The map and the top-level list belong to
// user_lock(): find_window takes it itself, while the functions ending in _locked leave that to
// the caller. Destroy listeners have a mutex of their own. The shared objects are allocated once
// and not deleted, so code that runs during process exit can still use them.
struct window_map {
  std::unordered_map<uint32_t, window_ptr> by_handle;
  std::vector<HWND> toplevel;  // topmost first
};
window_map& windows() {
  static auto* m = new window_map;  // lives to process exit
  return *m;
}

struct destroy_listeners {
  std::mutex m;
  std::map<int, window_destroy_listener> fns;
  int next = 1;
};
destroy_listeners& listeners() {
  static auto* l = new destroy_listeners;
  return *l;
}

}  // namespace

std::recursive_mutex& user_lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

int32_t this_tid() {
  static thread_local int32_t tid = static_cast<int32_t>(::syscall(SYS_gettid));
  return tid;
}

int32_t this_pid() {
  // Kept by the core, which forgets it in a forked child.
  return current_pid();
}

uint64_t real_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads the time of the last kernel tick, which is cheap but can lag real_ms by some milliseconds.
// 2 s and 345678901 ns give 2345.
uint64_t coarse_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

window_ptr find_window_locked(HWND hwnd) {
  auto& m = windows().by_handle;
  auto it = m.find(HbHwndToU32(hwnd));
  // The map key has only 32 bits, so a handle with higher bits set could share it with a real
  // window; it counts as not found.
  if (it == m.end() || reinterpret_cast<uintptr_t>(hwnd) > 0xFFFFFFFFu) return nullptr;
  return it->second;
}

window* window_of_locked(HWND hwnd) {
  auto& m = windows().by_handle;
  auto it = m.find(HbHwndToU32(hwnd));
  if (it == m.end() || reinterpret_cast<uintptr_t>(hwnd) > 0xFFFFFFFFu) return nullptr;
  return it->second.get();
}

window_ptr find_window(HWND hwnd) {
  user_guard g(user_lock());
  return find_window_locked(hwnd);
}

#ifndef NDEBUG
namespace {
// A depth rather than a flag, because the lock is recursive: after two locks and one unlock it is
// 1, still held.
thread_local int t_user_lock_depth = 0;
}  // namespace
void count_user_lock(int delta) {
  t_user_lock_depth += delta;
}
bool user_lock_held() {
  return t_user_lock_depth > 0;
}
#endif

void add_window_locked(const window_ptr& w) {
  assert(user_lock_held());
  windows().by_handle[w->handle] = w;
}

void remove_window_locked(uint32_t handle) {
  assert(user_lock_held());
  windows().by_handle.erase(handle);
  auto& t = windows().toplevel;
  std::erase(t, HbU32ToHwnd(handle));
}

std::vector<window_ptr> all_windows_locked() {
  std::vector<window_ptr> out;
  for (auto& [h, w] : windows().by_handle) out.push_back(w);
  return out;
}

// Hands out the live list, not a copy, so the lock must stay held for as long as the reference is
// used.
std::vector<HWND>& toplevel_order_locked() {
  assert(user_lock_held());
  return windows().toplevel;
}

int add_window_destroy_listener(window_destroy_listener fn) {
  auto& l = listeners();
  std::lock_guard<std::mutex> g(l.m);
  int id = l.next++;
  l.fns.emplace(id, std::move(fn));
  return id;
}

void remove_window_destroy_listener(int id) {
  auto& l = listeners();
  std::lock_guard<std::mutex> g(l.m);
  l.fns.erase(id);
}

// Listeners run from a copy, in order of registration and with the mutex released, so one may add
// or remove listeners. One that is removed meanwhile can still get this call.
void notify_window_destroyed(HWND hwnd) {
  std::vector<window_destroy_listener> fns;
  {
    auto& l = listeners();
    std::lock_guard<std::mutex> g(l.m);
    for (auto& [id, fn] : l.fns) fns.push_back(fn);
  }
  for (auto& fn : fns) fn(hwnd);
}

}  // namespace hb::win
