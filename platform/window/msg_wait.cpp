// MsgWaitForMultipleObjects: kernel handles and the calling thread's queue
// in one wait. The queue raises a wake source of the kernel part whenever
// something arrives; then the queue is asked whether what arrived is
// wanted.
#include <algorithm>

#include "core/clock.h"
#include "core/wait.h"
#include "window/internal.h"
#include "window/ipc.h"

namespace hb::win {
namespace {

bool queue_has(DWORD mask) { return look_at_queue(current_queue(), mask, true).status != 0; }

// Real milliseconds until a timer due at next (the layer's clock) falls
// due; INFINITE when none or when the virtual clock rules (it wakes the
// queue itself).
DWORD until_timer(uint64_t next) {
  if (next == UINT64_MAX || clock_is_virtual()) return INFINITE;
  const uint64_t now = clock_now_ms();
  return next <= now ? 0 : static_cast<DWORD>(std::min<uint64_t>(next - now, 0x7FFFFFFF));
}

DWORD until_next_timer(const queue_ptr& q) { return until_timer(look_at_queue(q, 0, true).next_timer); }

// A wait on the queue alone sleeps as GetMessageA does: on the thread's
// own wake-up and its endpoint, which it reads itself.
DWORD wait_queue_only(const queue_ptr& q, DWORD timeout_ms, DWORD wake_mask) {
  uint64_t deadline = timeout_ms == INFINITE ? 0 : real_ms() + timeout_ms;
  endpoint_claim_scope claim(q, true, true);
  q->waiting++;
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    const queue_look look = look_at_queue(q, wake_mask, true);
    if (look.status) {
      result = WAIT_OBJECT_0;
      break;
    }
    const uint64_t gen = look.generation;
    DWORD slice = INFINITE;
    if (deadline) {
      uint64_t now = real_ms();
      if (now >= deadline) break;
      slice = static_cast<DWORD>(deadline - now);
    }
    DWORD timer = (wake_mask & QS_TIMER) ? until_timer(look.next_timer) : INFINITE;
    if (timer != INFINITE && (slice == INFINITE || timer < slice)) slice = timer;
    sleep_queue(q, gen, true, claim.inbox(), slice == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(slice, 0x7FFFFFFF)));
  }
  q->waiting--;
  note_queue_checked(*q);
  return result;
}

}  // namespace
}  // namespace hb::win

using namespace hb;
using namespace hb::win;

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeout_ms, DWORD wake_mask, DWORD flags) {
  const queue_ptr& q = current_queue();
  // The queue alone: its wait looks at it first.
  if (count == 0) return wait_queue_only(q, timeout_ms, wake_mask);
  if (queue_has(wake_mask)) return WAIT_OBJECT_0 + count;
  endpoint_arm_now(*q->endpoint);  // this wait does not read it
  // Shared: a poster may still hold the hook for a moment after we return.
  // A hook already there (a send waiting further out) keeps being told.
  auto wake = std::make_shared<wake_source>();
  std::function<void()> previous;
  {
    std::lock_guard<queue_mutex> g(q->m);
    previous = q->extra_wake;
    q->extra_wake = [wake, previous] {
      wake->signal();
      if (previous) previous();
    };
  }
  bool had_hook = q->has_extra_wake.exchange(true);
  struct unhook {
    const queue_ptr& q;
    std::function<void()> previous;
    bool had_hook;
    ~unhook() {
      {
        std::lock_guard<queue_mutex> g(q->m);
        q->extra_wake = previous;
      }
      q->has_extra_wake = had_hook;
    }
  } guard{q, previous, had_hook};
  uint64_t deadline = timeout_ms == INFINITE ? 0 : real_ms() + timeout_ms;
  bool wait_all = (flags & MWMO_WAITALL) != 0;
  q->waiting++;
  DWORD result;
  for (;;) {
    if (queue_has(wake_mask)) {
      result = WAIT_OBJECT_0 + count;
      break;
    }
    DWORD slice = INFINITE;
    if (deadline) {
      uint64_t now = real_ms();
      slice = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    DWORD timer = (wake_mask & QS_TIMER) ? until_next_timer(q) : INFINITE;
    bool timer_first = timer != INFINITE && (slice == INFINITE || timer < slice);
    DWORD r = wait_handles(handles, count, wait_all, timer_first ? timer : slice, wake.get());
    if (r == WAIT_OBJECT_0 + count) continue;  // something reached the queue: look at it
    if (r == WAIT_TIMEOUT && timer_first) continue;
    result = r;
    break;
  }
  q->waiting--;
  note_queue_checked(*q);
  return result;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms, DWORD wake_mask) {
  return MsgWaitForMultipleObjectsEx(count, handles, timeout_ms, wake_mask, wait_all ? MWMO_WAITALL : 0);
}
