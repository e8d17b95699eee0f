// Sending and posting: direct calls on the window's own thread, queued
// hand-over to another thread of this process, the inbox of a thread of
// another process.
#include <algorithm>
#include <chrono>
#include <utility>

#include "core/clock.h"
#include "window/internal.h"
#include "window/ipc.h"
#include "window/shared_windows.h"
#include "window/spin_wait.h"

namespace hb::win {
namespace {

bool is_broadcast(HWND hwnd) { return hwnd == HWND_BROADCAST; }

// Sends to one window; false (last error set) when it could not be
// delivered or answered in time.
bool send_one(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
              LRESULT* result) {
  bool found = false, own_thread = false;
  queue_ptr q;
  WNDPROC proc = nullptr;
  {
    // The lock covers the look-up alone. The procedure, the hooks and the wait for another thread
    // all run after this block has ended, so that other threads can use the window table
    // meanwhile.
    user_guard g(user_lock());
    if (const window* w = window_of_locked(hwnd)) {
      found = true;
      if (w->destroyed) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
      own_thread = w->tid == this_tid();
      if (own_thread) proc = w->proc;
      else q = w->queue;
    }
  }
  if (own_thread) {
    // Without a hook nothing runs between the look-up and the call that
    // could change the procedure: the one found is called.
    LRESULT r = hooks_installed(WH_CALLWNDPROC) ? call_window_proc(hwnd, msg, wparam, lparam, false, true)
                : proc                           ? proc(hwnd, msg, wparam, lparam)
                                                 : 0;
    if (result) *result = r;
    return true;
  }
  // The window belongs to another thread of this process. Its procedure must run on that thread,
  // so the message goes to that thread's queue and this one waits for the answer.
  if (found) {
    if ((flags & SMTO_ABORTIFHUNG) && queue_hung(*q)) return fail(ERROR_TIMEOUT, false);
    // Held by shared pointer, since a wait that times out returns from here while the receiver may
    // still be working on the message.
    auto sm = std::make_shared<sent_message>();
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->wparam = wparam;
    sm->lparam = lparam;
    sm->sender = current_queue();
    sm->sender_pid = this_pid();
    if (!deliver_sent(q, sm)) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
    // The wait has already set the last error when it returns false.
    if (!wait_for_reply(sm, flags, timeout_ms)) return false;
    if (sm->failed) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
    if (result) *result = sm->result;
    return true;
  }
  // A connection this thread holds to the window's owner proves that
  // process alive (it closes when the process ends): no other look at it.
  window_record r;
  r.handle = HbHwndToU32(hwnd);
  // With a link only the handle, pid and tid of r are filled in. Without one, shared_window_get
  // fills the whole record and also refuses a window whose owner has died.
  const bool linked = shared_window_owner(r.handle, &r.pid, &r.tid) && ipc_linked(r.pid, r.tid);
  if (!linked && !shared_window_get(r.handle, &r)) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
  return ipc_send(r, msg, wparam, lparam, flags, timeout_ms, result);
}

// The list is a snapshot, topmost first, taken before the first message goes out. Handlers may
// thus create or destroy windows during a broadcast; a window gone by its turn merely fails its
// own send or post.
std::vector<HWND> broadcast_targets() {
  std::vector<HWND> out;
  for (auto& r : shared_toplevel_windows()) out.push_back(HbU32ToHwnd(r.handle));
  return out;
}

bool post_one(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (auto w = find_window(hwnd)) {
    if (w->destroyed) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
    queued_message qm;
    qm.msg.hwnd = hwnd;
    qm.msg.message = msg;
    qm.msg.wParam = wparam;
    qm.msg.lParam = lparam;
    // Cut to 32 bits, so the time wraps round after 2^32 ms, about 49.7 days.
    qm.msg.time = static_cast<DWORD>(clock_now_ms());
    GetCursorPos(&qm.msg.pt);
    return post_to_queue(w->queue, qm);
  }
  window_record r;
  if (!shared_window_get(HbHwndToU32(hwnd), &r)) return fail(ERROR_INVALID_WINDOW_HANDLE, false);
  return ipc_post(r.pid, r.handle, 0, msg, wparam, lparam, false);
}

}  // namespace

// Messages whose parameters point into the sender's memory. The calls that return before the
// message is handled refuse them, as the memory could be gone by the time the receiver reads it.
bool carries_pointers(UINT msg) {
  switch (msg) {
    case WM_CREATE: case WM_NCCREATE: case WM_SETTEXT: case WM_GETTEXT: case WM_GETMINMAXINFO:
    case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM: case WM_COMPAREITEM: case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: case WM_COPYDATA: case WM_NOTIFY: case WM_HELP: case WM_STYLECHANGING:
    case WM_STYLECHANGED: case WM_NCCALCSIZE: case WM_SETTINGCHANGE:
      return true;
  }
  return false;
}

bool wait_for_reply(const sent_ptr& sm, UINT flags, UINT timeout_ms) {
  const queue_ptr& q = current_queue();
  // Zero stands for no deadline. A timeout of 500 at 10000 gives 10500; a timeout of 0 gives the
  // present time, so the wait fails on its first pass unless the answer is already there or
  // incoming messages come first.
  uint64_t deadline = timeout_ms == INFINITE ? 0 : real_ms() + timeout_ms;
  bool handle_incoming = !(flags & SMTO_BLOCK);
  endpoint_claim_scope claim(q, handle_incoming, false);
  if (!handle_incoming) endpoint_arm_now(*q->endpoint);  // this wait does not read it
  q->waiting++;
  bool woken = sm->receiver_woken;  // the first spin covers the receiver's wake-up
  for (;;) {
    uint64_t gen;
    sent_ptr in;
    {
      // The generation is read under the same lock as done and the incoming list. Whatever changes
      // the queue after this block makes the number differ from gen, so neither the spin nor the
      // sleep misses it.
      std::lock_guard<queue_mutex> g(q->m);
      if (sm->done) break;
      if (handle_incoming && !q->incoming.empty()) {
        in = q->incoming.front();
        q->incoming.pop_front();
      }
      gen = q->generation;
    }
    if (in) {
      // Two threads that send to each other would both wait for ever if neither handled what came
      // in. The lock is released by now, because the handler may itself send and enter this
      // function again.
      handle_sent(q, in);
      continue;
    }
    int wait = -1;
    if (deadline) {
      uint64_t now = real_ms();
      if (now >= deadline) {
        q->waiting--;
        return fail(ERROR_TIMEOUT, false);
      }
      // Capped at the largest int. If that cuts a long wait short, the loop comes round and works
      // out the rest.
      wait = static_cast<int>(std::min<uint64_t>(deadline - now, 0x7FFFFFFF));
    }
    // The receiver is often busy with the message on a CPU of its own: its
    // answer comes sooner than this thread would sleep and wake again.
    if (spin_if_paying(q->sender_spins, [&] { return q->generation.load(std::memory_order_acquire) != gen; },
                       false, std::exchange(woken, false)))
      continue;
    sleep_queue(q, gen, true, claim.inbox(), wait);
  }
  q->waiting--;
  note_queue_checked(*q);
  return true;
}

// The hook runs first and the procedure is looked up after it, so a procedure changed by the hook
// is the one called, and a window destroyed by it gives 0. Posted messages skip this hook.
LRESULT call_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool posted, bool from_this_thread) {
  if (!posted && hooks_installed(WH_CALLWNDPROC)) {
    // CWPSTRUCT lists its fields in the reverse of the usual order: lParam, wParam, message,
    // window.
    CWPSTRUCT c{lparam, wparam, msg, hwnd};
    call_hooks(WH_CALLWNDPROC, HC_ACTION, from_this_thread ? 1 : 0, reinterpret_cast<LPARAM>(&c));
  }
  WNDPROC proc;
  {
    user_guard g(user_lock());
    const window* w = window_of_locked(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wparam, lparam) : 0;
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (is_broadcast(hwnd)) {
    // One window after another, each waited for without limit; the answers are dropped.
    for (HWND h : broadcast_targets()) send_one(h, msg, wparam, lparam, SMTO_NORMAL, INFINITE, nullptr);
    return 0;
  }
  LRESULT r = 0;
  // A failed send and a procedure that answers 0 look alike here; only the last error tells them
  // apart.
  return send_one(hwnd, msg, wparam, lparam, SMTO_NORMAL, INFINITE, &r) ? r : 0;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                            PDWORD_PTR result) {
  if (is_broadcast(hwnd)) {
    // The timeout counts for each window anew: three silent windows at 1000 ms take about 3
    // seconds. Failures are not reported, and *result is left as it was.
    for (HWND h : broadcast_targets()) send_one(h, msg, wparam, lparam, flags, timeout_ms, nullptr);
    return TRUE;
  }
  LRESULT r = 0;
  if (!send_one(hwnd, msg, wparam, lparam, flags, timeout_ms, &r)) {
    if (result) *result = 0;
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return TRUE;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (carries_pointers(msg)) return fail(kErrorMessageSyncOnly, FALSE);
  std::vector<HWND> targets = is_broadcast(hwnd) ? broadcast_targets() : std::vector<HWND>{hwnd};
  BOOL ok = TRUE;
  for (HWND h : targets) {
    if (auto w = find_window(h)) {
      if (w->tid == this_tid()) {
        // On the caller's own thread the procedure runs at once, before this call returns.
        call_window_proc(h, msg, wparam, lparam, false, true);
        continue;
      }
      auto sm = std::make_shared<sent_message>();
      sm->hwnd = h;
      sm->msg = msg;
      sm->wparam = wparam;
      sm->lparam = lparam;
      // No sender queue is set, since nobody waits for an answer.
      sm->notify_only = true;
      sm->sender_pid = this_pid();
      if (!deliver_sent(w->queue, sm)) ok = FALSE;
      continue;
    }
    window_record r;
    if (!shared_window_get(HbHwndToU32(h), &r)) {
      set_last_error(ERROR_INVALID_WINDOW_HANDLE);
      // One failed target does not stop the others; FALSE means that at least one was missed.
      ok = FALSE;
      continue;
    }
    if (!ipc_post(r.pid, r.handle, 0, msg, wparam, lparam, true)) ok = FALSE;
  }
  return ok;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (carries_pointers(msg)) return fail(kErrorMessageSyncOnly, FALSE);
  if (!hwnd) return PostThreadMessageA(static_cast<DWORD>(this_tid()), msg, wparam, lparam);
  if (is_broadcast(hwnd)) {
    for (HWND h : broadcast_targets()) post_one(h, msg, wparam, lparam);
    return TRUE;
  }
  return post_one(hwnd, msg, wparam, lparam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (carries_pointers(msg)) return fail(kErrorMessageSyncOnly, FALSE);
  int32_t tid = static_cast<int32_t>(thread_id);
  // Called for its effect: the calling thread's queue has to exist before the look-up below can
  // find it.
  if (tid == this_tid()) current_queue();
  if (queue_ptr q = queue_of_thread(tid)) {
    queued_message qm;
    qm.msg.message = msg;
    qm.msg.wParam = wparam;
    qm.msg.lParam = lparam;
    qm.msg.time = static_cast<DWORD>(clock_now_ms());
    GetCursorPos(&qm.msg.pt);
    return post_to_queue(q, qm) ? TRUE : FALSE;
  }
  // A thread of another process: its process is the thread group it is in.
  char path[64];
  // Linux opens this path for any thread id, not just a process's first. For thread 1207 of
  // process 1200 the Tgid line gives 1200.
  std::snprintf(path, sizeof path, "/proc/%d/status", tid);
  FILE* f = std::fopen(path, "re");
  if (!f) return fail(kErrorInvalidThreadId, FALSE);
  char line[256];
  int32_t pid = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "Tgid: %d", &pid) == 1) break;
  std::fclose(f);
  // Zero means that no Tgid line was read. This process's own pid means one of its threads that
  // has no queue, as the look-up above found none.
  if (pid <= 0 || pid == this_pid()) return fail(kErrorInvalidThreadId, FALSE);
  return ipc_post(pid, 0, tid, msg, wparam, lparam, false) ? TRUE : FALSE;
}

// Calls the given procedure directly, without hooks or a window look-up, as a subclass does to
// pass a message on to the procedure it replaced.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, msg, wparam, lparam) : 0;
}
