// Per-thread message queues: creation on demand, posting, retrieval in the
// platform's order (sent, posted and input, quit, paint, timers), waiting.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>

#include <hb_platform_ext.h>

#include "core/clock.h"
#include "window/internal.h"
#include "window/other_process.h"
#include "window/present_hooks.h"
#include "window/ipc.h"
#include "window/ipc_ring.h"
#include "window/shared_windows.h"
#include "window/spin_wait.h"

namespace hb::win {
namespace {

constexpr size_t kMaxPosted = 10000;  // the platform's per-queue quota
std::atomic<uint64_t> g_hung_ms{5000};

struct queue_registry {
  std::mutex m;
  std::unordered_map<int32_t, queue_ptr> by_tid;
};
queue_registry& registry() {
  static auto* r = new queue_registry;
  return *r;
}

void wake_all_queues() {
  std::vector<queue_ptr> qs;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.m);
    for (auto& [tid, q] : r.by_tid) qs.push_back(q);
  }
  for (auto& q : qs) q->signal();
}

// Windows of a thread that ends go with it, without messages.
void drop_thread_windows(const queue_ptr& q) {
  std::vector<HWND> gone;
  {
    user_guard g(user_lock());
    for (auto it = q->windows.rbegin(); it != q->windows.rend(); ++it) {
      auto w = find_window_locked(*it);
      if (!w) continue;
      if (w->parent) {
        if (auto p = find_window_locked(w->parent)) std::erase(p->children, w->hwnd());
      }
      w->destroyed = true;
      w->cls->windows--;
      remove_window_locked(w->handle);
      shared_window_free(w->handle);
      gone.push_back(w->hwnd());
    }
    q->windows.clear();
  }
  for (HWND h : gone) notify_window_destroyed(h);
}

struct queue_holder {
  queue_ptr q;
  ~queue_holder() {
    if (!q) return;
    drop_thread_windows(q);
    std::deque<sent_ptr> pending;
    {
      std::lock_guard<queue_mutex> g(q->m);
      q->alive = false;
      pending.swap(q->incoming);
    }
    for (auto& sm : pending) complete_sent(sm, 0, true);
    // Senders still waiting on the thread's own connections learn that it is gone.
    endpoint_close(*q->endpoint);
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.m);
    r.by_tid.erase(q->tid);
  }
};

bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  if (lo <= hi) return m.message >= lo && m.message <= hi;
  return m.message >= lo || m.message <= hi;  // an inverted range excludes the middle
}

bool range_has(UINT msg, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  if (lo <= hi) return msg >= lo && msg <= hi;
  return msg >= lo || msg <= hi;
}

DWORD cursor_pos_packed() {
  POINT p{};
  GetCursorPos(&p);
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

// Paint: the first window of the thread (creation order: parents before
// their children) that is visible and has something to paint.
bool find_paint(const queue_ptr& q, HWND filter, MSG* out, bool remove = false) {
  user_guard g(user_lock());
  for (HWND h : q->windows) {
    if (filter && filter != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && h != filter) continue;
    window* w = window_of_locked(h);  // looked at for every idle check: no reference taken
    if (!w || !window_needs_paint_locked(*w)) continue;
    if (remove) w->internal_paint = false;
    out->hwnd = h;
    out->message = WM_PAINT;
    out->wParam = 0;
    out->lParam = 0;
    return true;
  }
  return false;
}

bool find_timer(const queue_ptr& q, HWND filter, bool remove, MSG* out) {
  std::lock_guard<queue_mutex> g(q->m);
  if (q->timers.empty()) return false;
  const uint64_t now = clock_now_ms();
  timer_entry* best = nullptr;
  for (auto& t : q->timers) {
    if (t.due > now) continue;
    if (filter && filter != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && t.hwnd != filter) continue;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && t.hwnd) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  out->hwnd = best->hwnd;
  out->message = WM_TIMER;
  out->wParam = best->id;
  out->lParam = reinterpret_cast<LPARAM>(best->fn);
  if (remove) best->due = now + std::max<UINT>(best->interval, 1);
  return true;
}

// Mouse input as the platform hands it over: the window hears where the
// cursor is (WM_SETCURSOR) and, on a button press, may be activated.
// Returns false when the press is to be eaten.
bool prepare_mouse(const queued_message& qm) {
  const MSG& m = qm.msg;
  if (!m.hwnd || !IsWindow(m.hwnd)) return true;
  SendMessageA(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(qm.hit_test, m.message));
  bool press = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
               m.message == WM_LBUTTONDBLCLK || m.message == WM_RBUTTONDBLCLK;
  if (!press) return true;
  HWND top = GetAncestor(m.hwnd, GA_ROOT);
  if (!top || top == GetActiveWindow()) return true;
  LRESULT r = SendMessageA(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(qm.hit_test, m.message));
  if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) {
    auto w = find_window(top);
    if (w && !(w->ex_style & WS_EX_NOACTIVATE)) SetActiveWindow(top);
  }
  return r != MA_ACTIVATEANDEAT && r != MA_NOACTIVATEANDEAT;
}

}  // namespace

queue_mutex::queue_mutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
  pthread_mutex_init(&m_, &attr);
  pthread_mutexattr_destroy(&attr);
}

message_queue::message_queue() : endpoint(endpoint_create()) {}

message_queue::~message_queue() = default;

bool message_queue::wake_sleeper() {
  switch (sleeping.load()) {
    case kSleepFutex:
      wake_word.fetch_add(1);
      ::syscall(SYS_futex, &wake_word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
      return true;
    case kSleepInbox: {
      // One wake-up for a sleep, however many changes come before it ends.
      uint8_t asleep = kSleepInbox;
      if (!sleeping.compare_exchange_strong(asleep, kAwake)) return false;
      endpoint_wake(*endpoint);
      return true;
    }
    default:
      return false;
  }
}

void message_queue::signal() {
  {
    std::lock_guard<queue_mutex> g(m);
    ++generation;
  }
  wake_sleeper();
  if (has_extra_wake.load()) {
    std::function<void()> fn;
    {
      std::lock_guard<queue_mutex> g(m);
      fn = extra_wake;
    }
    if (fn) fn();
  }
}

const queue_ptr& current_queue() {
  static thread_local queue_holder holder;
  if (!holder.q) {
    static std::once_flag once;
    std::call_once(once, [] { clock_add_listener([] { wake_all_queues(); }); });
    auto q = std::make_shared<message_queue>();
    q->tid = this_tid();
    note_queue_checked(*q);
    {
      auto& r = registry();
      std::lock_guard<std::mutex> g(r.m);
      r.by_tid[q->tid] = q;
    }
    holder.q = q;
    ipc_start();
  }
  return holder.q;
}

queue_ptr queue_of_thread(int32_t tid) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.m);
  auto it = r.by_tid.find(tid);
  return it == r.by_tid.end() ? nullptr : it->second;
}

bool post_to_queue(const queue_ptr& q, const queued_message& qm) {
  {
    std::lock_guard<queue_mutex> g(q->m);
    if (!q->alive) return false;
    if (q->posted.size() >= kMaxPosted) {
      return fail(ERROR_NOT_ENOUGH_QUOTA, false);
    }
    q->posted.push_back(qm);
    ++q->generation;
  }
  q->wake_sleeper();
  if (q->has_extra_wake.load()) q->signal();
  return true;
}

bool deliver_sent(const queue_ptr& q, const sent_ptr& sm) {
  {
    std::lock_guard<queue_mutex> g(q->m);
    if (!q->alive) return false;
    q->incoming.push_back(sm);
    ++q->generation;
  }
  sm->receiver_woken = q->wake_sleeper();
  if (q->has_extra_wake.load()) q->signal();
  return true;
}

void complete_sent(const sent_ptr& sm, LRESULT result, bool failed) {
  if (sm->notify_only) return;
  if (sm->reply_link || sm->reply_conn) {
    sm->sender_woken = ipc_answer(*sm, result, failed);
    return;
  }
  if (!sm->sender) return;
  {
    std::lock_guard<queue_mutex> g(sm->sender->m);
    sm->failed = failed;
    sm->result = result;
    sm->done = true;
    ++sm->sender->generation;
  }
  sm->sender_woken = sm->sender->wake_sleeper();
}

void handle_sent(const queue_ptr& q, const sent_ptr& sm) {
  q->handling.push_back(sm);
  LRESULT r = 0;
  bool ok = false;
  bool live;
  WNDPROC proc = nullptr;
  {
    user_guard g(user_lock());
    const window* w = window_of_locked(sm->hwnd);
    live = w && w->tid == q->tid && !w->destroyed;
    if (live) proc = w->proc;
  }
  if (live) {
    if (sm->task) sm->task();
    else if (!answer_window_request(sm->hwnd, sm->msg, sm->wparam, r))
      // Without hooks, the procedure read with the look is the one to call.
      r = hooks_installed(WH_CALLWNDPROC) ? call_window_proc(sm->hwnd, sm->msg, sm->wparam, sm->lparam, false)
          : proc                          ? proc(sm->hwnd, sm->msg, sm->wparam, sm->lparam)
                                          : 0;
    ok = true;
  }
  q->handling.pop_back();
  if (!sm->replied) complete_sent(sm, r, !ok);
  if (sm->sender) q->expect_send = true;
  else if (sm->reply_link) q->expect_remote_send = true;
  q->expect_send_woken = sm->sender_woken;
}

bool handle_all_sent(const queue_ptr& q) {
  for (bool any = false;; any = true) {
    sent_ptr sm;
    {
      std::lock_guard<queue_mutex> g(q->m);
      if (q->incoming.empty()) return any;
      sm = q->incoming.front();
      q->incoming.pop_front();
    }
    handle_sent(q, sm);
  }
}

void note_queue_checked(message_queue& q) {
  const uint64_t now = coarse_ms();
  q.last_check_ms = now;
  q.last_check_clock = clock_is_virtual() ? clock_now_ms() : now;
}

bool queue_hung(const message_queue& q) {
  if (q.waiting.load() > 0) return false;
  if (clock_is_virtual()) {
    // A mark taken before the clock went virtual is real time, which the
    // virtual clock starts from; one ahead of it (the clock set back) is fresh.
    const uint64_t now = clock_now_ms(), mark = q.last_check_clock.load();
    return now >= mark && now - mark >= g_hung_ms;
  }
  return coarse_ms() - q.last_check_ms.load() >= g_hung_ms;
}

void kill_window_timers(const queue_ptr& q, HWND hwnd) {
  std::lock_guard<queue_mutex> g(q->m);
  std::erase_if(q->timers, [&](const timer_entry& t) { return t.hwnd == hwnd; });
  std::erase_if(q->posted, [&](const queued_message& m) { return m.msg.hwnd == hwnd && m.msg.message == WM_TIMER; });
}

// One retrieval attempt in the platform's order; false when nothing is there.
bool peek_once(const queue_ptr& q, MSG* out, HWND filter, UINT lo, UINT hi, UINT flags, uint64_t* generation) {
  bool remove = (flags & PM_REMOVE) != 0;
  note_queue_checked(*q);
  for (;;) {
    queued_message qm;
    sent_ptr sent;
    bool found = false, quit = false, timers = false;
    {
      // One look under the lock: sent messages, then posted ones, the quit
      // and whether timers are set.
      std::lock_guard<queue_mutex> g(q->m);
      if (generation) *generation = q->generation;
      if (!q->incoming.empty()) {
        sent = std::move(q->incoming.front());
        q->incoming.pop_front();
      }
      // Posted messages come before input, as on the platform.
      for (int pass = 0; pass < 2 && !found && !sent; ++pass) {
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
          if (it->input != (pass == 1)) continue;
          if (it->to_focus && q->focus) it->msg.hwnd = q->focus;
          if (!matches(it->msg, filter, lo, hi)) continue;
          qm = *it;
          if (remove) q->posted.erase(it);
          found = true;
          break;
        }
      }
      if (!sent && !found && q->quit) {
        quit = true;
        if (remove) q->quit = false;
        out->hwnd = nullptr;
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q->quit_code);
        out->lParam = 0;
        out->pt = {};
      }
      timers = !q->timers.empty();
    }
    // Sent messages handled here may take long; what comes next is a fresh look.
    if (sent) {
      handle_sent(q, sent);
      note_queue_checked(*q);
      continue;
    }
    if (found) {
      if (remove && qm.keys) apply_key_snapshot(*qm.keys);
      if (remove && qm.input) note_typed_text(qm.msg, qm.typed);
      if (remove && qm.input) note_menu_key(qm.msg);
      if (qm.msg.hwnd && !find_window(qm.msg.hwnd)) {
        // Its window is gone: drop what is left for it, peeked or not.
        std::lock_guard<queue_mutex> g(q->m);
        std::erase_if(q->posted, [&](const queued_message& m) { return m.msg.hwnd == qm.msg.hwnd; });
        continue;
      }
      if (remove && qm.input && qm.msg.message >= WM_MOUSEFIRST && qm.msg.message <= WM_MOUSELAST &&
          !prepare_mouse(qm))
        continue;
      *out = qm.msg;
      break;
    }
    if (quit) {
      out->time = static_cast<DWORD>(clock_now_ms());
      break;
    }
    if (range_has(WM_PAINT, lo, hi) && find_paint(q, filter, out, remove)) {
      out->time = static_cast<DWORD>(clock_now_ms());
      DWORD pos = cursor_pos_packed();
      out->pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
      break;
    }
    if (timers && range_has(WM_TIMER, lo, hi) && find_timer(q, filter, remove, out)) {
      out->time = static_cast<DWORD>(clock_now_ms());
      DWORD pos = cursor_pos_packed();
      out->pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
      break;
    }
    return false;
  }
  if (remove) {
    q->last_time = out->time;
    q->last_pos = static_cast<DWORD>(MAKELONG(out->pt.x, out->pt.y));
  }
  if (hooks_installed(WH_GETMESSAGE)) call_hooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE,
                                                 reinterpret_cast<LPARAM>(out));
  return true;
}

endpoint_claim_scope::endpoint_claim_scope(const queue_ptr& q, bool claim, bool expect_messages) {
  if (!claim) return;
  ep_ = q->endpoint.get();
  inbox_ = endpoint_claim(*ep_, expect_messages);
}

endpoint_claim_scope::~endpoint_claim_scope() {
  if (inbox_) endpoint_release(*ep_);
}

namespace {

// The sleep of a thread without an inbox: a futex, the cheapest to sleep
// on and to wake within a process.
void sleep_on_word(const queue_ptr& q, uint64_t gen, int timeout_ms) {
  uint32_t word;
  {
    std::lock_guard<queue_mutex> g(q->m);
    if (q->generation != gen) return;
    word = q->wake_word.load();
    q->sleeping = message_queue::kSleepFutex;
  }
  timespec rel{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
  ::syscall(SYS_futex, &q->wake_word, FUTEX_WAIT_PRIVATE, word, timeout_ms < 0 ? nullptr : &rel, nullptr, 0);
  q->sleeping = message_queue::kAwake;
}

}  // namespace

void sleep_on_inbox(const queue_ptr& q, inbox_ring& inbox, int timeout_ms, bool watch_queue, spin_record* spins,
                    bool other_woken) {
  frame got;
  // The other side's frame often comes sooner than an idle CPU would wake
  // this thread for it: a spin keeps this CPU awake for that moment. A kick
  // ends it too, taken, or it would end every spin after it at once.
  bool came = false;
  const bool spun = spins && timeout_ms != 0 &&
                    spin_if_paying(*spins, [&] { return (came = inbox.try_read(&got)) || inbox.take_kick(); }, true,
                                   other_woken);
  if (!spun) came = endpoint_wait(inbox, timeout_ms, &got);
  // Awake before a request is taken: its delivery needs no wake-up.
  if (watch_queue) q->sleeping = message_queue::kAwake;
  if (came) endpoint_take(q, got);
  endpoint_tidy(*q->endpoint);
}

void sleep_queue(const queue_ptr& q, uint64_t gen, bool watch_queue, inbox_ring* inbox, int timeout_ms) {
  if (!inbox) {
    if (watch_queue) sleep_on_word(q, gen, timeout_ms);
    return;
  }
  if (watch_queue) {
    std::lock_guard<queue_mutex> g(q->m);
    if (q->generation != gen) return;
    q->sleeping = message_queue::kSleepInbox;
  }
  sleep_on_inbox(q, *inbox, timeout_ms, watch_queue);
}

sent_ptr take_sent_or_sleep(const queue_ptr& q, bool serve) {
  if (!serve) return nullptr;
  std::lock_guard<queue_mutex> g(q->m);
  if (q->incoming.empty()) {
    q->sleeping = message_queue::kSleepInbox;
    return nullptr;
  }
  sent_ptr sm = std::move(q->incoming.front());
  q->incoming.pop_front();
  return sm;
}

// Waits until the queue changes from generation gen, a timer falls due or
// deadline (real ms, 0 = none) passes. Returns false on the deadline.
bool wait_queue(const queue_ptr& q, uint64_t gen, uint64_t deadline, uint64_t checked_at) {
  // The thread is done for now: a presenter sends what it painted in one
  // write here, rather than waking a thread of its own for every paint.
  report_thread_idle();
  // Claimed before the queue is looked at: frames the I/O thread read
  // until now are in the queue already, later ones wait for this thread.
  endpoint_claim_scope claim(q, true, true);
  q->waiting++;
  bool timed_out = false;
  for (;;) {
    uint64_t next_timer = UINT64_MAX;
    bool asleep = false;
    {
      std::lock_guard<queue_mutex> g(q->m);
      if (q->generation != gen || !q->incoming.empty()) break;
      // Timers already due when the queue was last looked at were seen then
      // (and left by a filter); only those falling due since end the wait.
      for (auto& t : q->timers)
        if (t.due > checked_at) next_timer = std::min(next_timer, t.due);
      // Nothing to time and nobody to spin for: asleep on the inbox from
      // this look on.
      if (next_timer == UINT64_MAX && !deadline && !q->expect_send && claim.inbox()) {
        q->sleeping = message_queue::kSleepInbox;
        asleep = true;
      }
    }
    if (asleep) {
      // After an answer to another process, its next message may follow at once.
      const bool spin = std::exchange(q->expect_remote_send, false);
      sleep_on_inbox(q, *claim.inbox(), -1, true, spin ? &q->receiver_spins : nullptr,
                     std::exchange(q->expect_send_woken, false));
      continue;
    }
    uint64_t wait_ms = UINT64_MAX;
    if (next_timer != UINT64_MAX) {
      const uint64_t now_clock = clock_now_ms();
      if (next_timer <= now_clock) break;
      if (!clock_is_virtual()) wait_ms = next_timer - now_clock;
    }
    if (deadline) {
      uint64_t now = real_ms();
      if (now >= deadline) {
        timed_out = true;
        break;
      }
      wait_ms = std::min(wait_ms, deadline - now);
    }
    // A sender of this process that was just answered tends to send again
    // at once: wait for it a moment before sleeping.
    if (q->expect_send) {
      q->expect_send = false;
      if (spin_if_paying(q->receiver_spins, [&] { return q->generation.load(std::memory_order_acquire) != gen; },
                         false, std::exchange(q->expect_send_woken, false)))
        continue;
    }
    sleep_queue(q, gen, true, claim.inbox(), wait_ms == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>(wait_ms, INT_MAX)));
  }
  q->waiting--;
  note_queue_checked(*q);
  return !timed_out;
}

queue_look look_at_queue(const queue_ptr& q, UINT flags, bool any) {
  queue_look look;
  DWORD status = 0;
  {
    std::lock_guard<queue_mutex> g(q->m);
    look.generation = q->generation;
    for (auto& m : q->posted) {
      if (m.input && m.msg.message >= WM_KEYFIRST && m.msg.message <= WM_KEYLAST) status |= QS_KEY;
      else if (m.input && m.msg.message == WM_MOUSEMOVE) status |= QS_MOUSEMOVE;
      else if (m.input) status |= QS_MOUSEBUTTON;
      else status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    if (!q->incoming.empty()) status |= QS_SENDMESSAGE;
    if (!q->timers.empty()) {
      const uint64_t now = clock_now_ms();
      for (auto& t : q->timers) {
        if (t.due <= now) status |= QS_TIMER;
        look.next_timer = std::min(look.next_timer, t.due);
      }
    }
    if (q->quit) status |= QS_POSTMESSAGE;
  }
  MSG m;
  if ((flags & QS_PAINT) && !(any && (status & flags)) && find_paint(q, nullptr, &m)) status |= QS_PAINT;
  look.status = status & flags;
  return look;
}

uint64_t queue_generation(const queue_ptr& q) {
  std::lock_guard<queue_mutex> g(q->m);
  return q->generation;
}

void set_hung_threshold(uint64_t ms) { g_hung_ms = ms; }

void quit_every_queue(int exit_code) {
  std::vector<queue_ptr> qs;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.m);
    for (auto& [tid, q] : r.by_tid) qs.push_back(q);
  }
  for (auto& q : qs) {
    {
      std::lock_guard<queue_mutex> g(q->m);
      q->quit = true;
      q->quit_code = exit_code;
    }
    q->signal();
  }
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!msg) return fail(ERROR_INVALID_PARAMETER, FALSE);
  auto& q = current_queue();
  return peek_once(q, msg, hwnd, lo, hi, flags) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return fail(ERROR_INVALID_PARAMETER, -1);
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd))
    return fail(ERROR_INVALID_WINDOW_HANDLE, -1);
  auto& q = current_queue();
  for (;;) {
    // The generation of the last look at the queue: what comes after it
    // ends the wait.
    uint64_t gen = 0;
    uint64_t checked_at = clock_now_ms();
    if (peek_once(q, msg, hwnd, lo, hi, PM_REMOVE, &gen)) return msg->message == WM_QUIT ? FALSE : TRUE;
    wait_queue(q, gen, 0, checked_at);
  }
}

BOOL WaitMessage(void) {
  auto& q = current_queue();
  uint64_t gen = queue_generation(q);
  uint64_t checked_at = clock_now_ms();
  MSG m;
  if (peek_once(q, &m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  wait_queue(q, gen, 0, checked_at);
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  const DWORD status = look_at_queue(current_queue(), flags, false).status;
  return (status << 16) | status;
}

void PostQuitMessage(int exit_code) {
  auto& q = current_queue();
  {
    std::lock_guard<queue_mutex> g(q->m);
    q->quit = true;
    q->quit_code = exit_code;
  }
  q->signal();
}

DWORD GetMessagePos(void) { return current_queue()->last_pos; }
LONG GetMessageTime(void) { return static_cast<LONG>(current_queue()->last_time); }

BOOL InSendMessage(void) { return current_queue()->handling.empty() ? FALSE : TRUE; }

DWORD InSendMessageEx(LPVOID) {
  auto& q = current_queue();
  if (q->handling.empty()) return ISMEX_NOSEND;
  auto& sm = q->handling.back();
  DWORD r = sm->notify_only ? ISMEX_NOTIFY : ISMEX_SEND;
  if (sm->replied) r |= ISMEX_REPLIED;
  return r;
}

DWORD HbInSendMessageProcessId(void) {
  auto& q = current_queue();
  return q->handling.empty() ? 0 : static_cast<DWORD>(q->handling.back()->sender_pid);
}

BOOL ReplyMessage(LRESULT result) {
  auto& q = current_queue();
  if (q->handling.empty()) return FALSE;
  auto& sm = q->handling.back();
  if (sm->replied) return FALSE;
  sm->replied = true;
  complete_sent(sm, result, false);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that a live timer of this thread names is called.
    auto& q = current_queue();
    TIMERPROC fn = nullptr;
    {
      std::lock_guard<queue_mutex> g(q->m);
      for (auto& t : q->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
            reinterpret_cast<LPARAM>(t.fn) == msg->lParam)
          fn = t.fn;
    }
    if (fn) fn(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(clock_now_ms()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto w = find_window(msg->hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (w->tid != this_tid()) return fail(ERROR_WINDOW_OF_OTHER_THREAD, 0);
  return call_window_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam, true);
}
