// The hand-shake by which the grid's window thread takes the shared record
// set from its fetch thread: the gate holds the go and idle events, a
// sync_object pauses the fetch thread for its scope.
#pragma once

#include <windows.h>

#include <atomic>

// The two manual-reset events of one grid, both made signalled, and how
// deep the window thread's pauses are nested.
class sync_gate {
 public:
  sync_gate();
  ~sync_gate();
  sync_gate(const sync_gate&) = delete;
  sync_gate& operator=(const sync_gate&) = delete;

  HANDLE go() const { return go_; }
  HANDLE idle() const { return idle_; }
  // The window thread holds the record set.
  bool held() const { return depth_ > 0; }
  // How many times the window thread has taken the record set (outermost
  // pauses only): what the fetch thread did in between is unknown.
  unsigned takes() const { return takes_; }

 private:
  friend class sync_object;
  HANDLE go_ = nullptr;
  HANDLE idle_ = nullptr;
  int depth_ = 0;       // window thread only
  unsigned takes_ = 0;  // window thread only
};

// Pauses the fetch thread while it lives. Nested ones (a command's dialog
// answering cache hints under the command's own) leave the events alone:
// only the outermost resets go and waits, and only its end lets the thread
// run again.
class sync_object {
 public:
  explicit sync_object(sync_gate& gate);
  virtual ~sync_object();
  sync_object(const sync_object&) = delete;
  sync_object& operator=(const sync_object&) = delete;

 private:
  sync_gate& gate_;
};

// The steps of the fetch thread's count at which a test holds the thread,
// so that the window thread can take the record set at each of them in
// turn. No hook is set outside the tests.
enum class fetch_step { loop_top, row_read, moving, paused, woken };
using fetch_step_hook = void (*)(fetch_step);
extern std::atomic<fetch_step_hook> g_fetch_step_hook;
inline void at_fetch_step(fetch_step step) {
  if (fetch_step_hook hook = g_fetch_step_hook.load(std::memory_order_acquire)) hook(step);
}
