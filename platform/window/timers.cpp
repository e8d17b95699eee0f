// Timers: kept in the owning thread's queue and measured by the layer's
// clock, so a test that drives the virtual clock decides when they fire.
#include <algorithm>

#include "core/clock.h"
#include "window/internal.h"

using namespace hb;
using namespace hb::win;

namespace {
constexpr UINT kMinimumElapse = 10;  // USER_TIMER_MINIMUM
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC fn) {
  queue_ptr q;
  if (hwnd) {
    auto w = find_window(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    if (w->tid != this_tid()) return fail(ERROR_ACCESS_DENIED, 0);
    q = w->queue;
  } else {
    q = current_queue();
  }
  elapse_ms = std::max(elapse_ms, kMinimumElapse);
  UINT_PTR result;
  {
    std::lock_guard<queue_mutex> g(q->m);
    if (!hwnd) {
      // Thread timers get a fresh id unless an existing one is replaced.
      bool exists = id && std::any_of(q->timers.begin(), q->timers.end(),
                                      [&](const timer_entry& t) { return !t.hwnd && t.id == id; });
      if (!exists) {
        id = q->next_timer_id++;
        if (q->next_timer_id == 0) q->next_timer_id = 1;
      }
    }
    std::erase_if(q->timers, [&](const timer_entry& t) { return t.hwnd == hwnd && t.id == id; });
    timer_entry t;
    t.hwnd = hwnd;
    t.id = id;
    t.interval = elapse_ms;
    t.due = clock_now_ms() + elapse_ms;
    t.fn = fn;
    q->timers.push_back(t);
    result = hwnd ? (id ? id : 1) : id;
  }
  q->signal();
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  queue_ptr q;
  if (hwnd) {
    auto w = find_window(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    q = w->queue;
  } else {
    q = current_queue();
  }
  std::lock_guard<queue_mutex> g(q->m);
  size_t before = q->timers.size();
  std::erase_if(q->timers, [&](const timer_entry& t) { return t.hwnd == hwnd && t.id == id; });
  std::erase_if(q->posted, [&](const queued_message& m) {
    return m.msg.hwnd == hwnd && m.msg.message == WM_TIMER && m.msg.wParam == id;
  });
  if (q->timers.size() == before) return fail(ERROR_INVALID_PARAMETER, FALSE);
  return TRUE;
}
