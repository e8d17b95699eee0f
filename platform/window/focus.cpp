// Keyboard focus, activation and mouse capture: state of each thread's
// queue, as on the platform; the foreground window is machine-wide here
// only within this process (another process's window is activated by its
// own thread when brought forward).
#include <atomic>

#include "window/internal.h"
#include "window/other_process.h"
#include "window/present_hooks.h"

namespace hb::win {
namespace {

// Process-wide rather than per queue, and atomic because threads store and load it here without
// taking the user lock.
std::atomic<HWND> g_foreground{nullptr};
std::mutex g_track_m;
// One slot for the whole process, guarded by g_track_m: a later TME_LEAVE request replaces the
// earlier one, whichever thread made it.
HWND g_track_leave = nullptr;

// A null h belongs to no tree, so callers can pass q->focus as it is. IsChild is false for the
// root itself, hence the separate equality test.
bool in_tree(HWND root, HWND h) { return h && (h == root || IsChild(root, h)); }

// A top-level window of this thread to activate after hwnd: its owner when
// visible, else the topmost other visible one. None when a window of
// another process owns it: that process takes the activation back for its
// window (named in elsewhere), as an owner here would.
HWND next_to_activate(HWND hwnd, HWND* elsewhere) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (w && w->owner) {
    auto o = find_window_locked(w->owner);
    // An owner that is hidden, being destroyed or on another thread falls through to the z-order
    // search below.
    if (o && !o->destroying && visible_locked(*o) && o->tid == this_tid()) return o->hwnd();
    if (!o) {
      *elsewhere = w->owner;
      return nullptr;
    }
  }
  // The list runs front to back, so the first window that passes is the topmost one.
  for (HWND h : toplevel_order_locked()) {
    if (h == hwnd) continue;
    auto t = find_window_locked(h);
    // Activation is state of one thread's queue, so windows of other threads are passed over, as
    // are disabled ones and those that refuse activation.
    if (t && !t->destroying && t->tid == this_tid() && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
        !(t->ex_style & WS_EX_NOACTIVATE))
      return h;
  }
  return nullptr;
}

}  // namespace

// Tells the old window first, takes the focus out of its tree, records the new one, raises it and
// then tells it. A null hwnd leaves the thread with no active window and ends after the report.
// The messages are sent synchronously, so handlers can call back into these functions half way
// through.
void activate_window(HWND hwnd, bool by_click) {
  const queue_ptr& q = current_queue();
  HWND old = q->active;
  if (old == hwnd) return;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    // Focus is cleared before WM_KILLFOCUS goes out, so a handler that calls GetFocus already gets
    // null.
    if (in_tree(old, q->focus)) {
      HWND f = q->focus;
      q->focus = nullptr;
      SendMessageA(f, WM_KILLFOCUS, 0, 0);
    }
  }
  // Set before the new window hears of it: a WM_ACTIVATE handler that calls SetFocus on a child of
  // hwnd finds its top level already active and does not activate it again.
  q->active = hwnd;
  report_window_activated(hwnd);
  if (!hwnd) return;
  note_activated(hwnd);
  g_foreground = hwnd;
  // Changes the z-order alone; SWP_NOACTIVATE keeps the call from starting another activation.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(by_click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
               reinterpret_cast<LPARAM>(old));
}

// Takes capture, focus, activation and leave tracking away from a window that is being hidden or
// ended, in that order. It works on the calling thread's queue, so a window of another thread is
// left untouched.
void window_going_away(HWND hwnd) {
  auto w = find_window(hwnd);
  if (!w || w->tid != this_tid()) return;
  const queue_ptr& q = current_queue();
  // Capture held by a descendant is given up too, since it goes away with its ancestor.
  if (q->capture && in_tree(hwnd, q->capture)) {
    HWND c = q->capture;
    q->capture = nullptr;
    report_capture_changed(nullptr);
    SendMessageA(c, WM_CAPTURECHANGED, 0, 0);
  }
  if (in_tree(hwnd, q->focus)) {
    // A child hands the focus to its parent, unless that is being destroyed as well; for a
    // top-level window the focus is dropped and the activation below picks the successor.
    HWND parent = (w->style & WS_CHILD) ? w->parent : nullptr;
    auto p = parent ? find_window(parent) : nullptr;
    if (p && !p->destroying) SetFocus(parent);
    else SetFocus(nullptr);
  }
  if (q->active == hwnd) {
    HWND elsewhere = nullptr;
    HWND next = next_to_activate(hwnd, &elsewhere);
    activate_window(next, false);
    // With no successor, activate_window(nullptr) returns before it touches g_foreground, so the
    // stale handle is replaced here.
    if (g_foreground == hwnd) g_foreground = next;
    // Not awaited: that process may be busy, and this one is closing a window.
    if (elsewhere) SendNotifyMessageA(elsewhere, kRequestForeground, 0, 0);
  }
  std::lock_guard<std::mutex> g(g_track_m);
  if (g_track_leave == hwnd) g_track_leave = nullptr;
}

HWND tracked_leave_window() {
  std::lock_guard<std::mutex> g(g_track_m);
  return g_track_leave;
}

void clear_tracked_leave() {
  std::lock_guard<std::mutex> g(g_track_m);
  g_track_leave = nullptr;
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

// Returns the focus window as it was on entry, even when the activation on the way moves the
// focus. A window of another thread is refused, because its focus lives in that thread's queue.
HWND SetFocus(HWND hwnd) {
  const queue_ptr& q = current_queue();
  const HWND previous = q->focus;
  HWND old = previous;
  if (!hwnd) {
    if (old) {
      SendMessageA(old, WM_KILLFOCUS, 0, 0);
      q->focus = nullptr;
    }
    return old;
  }
  auto w = find_window(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (w->tid != this_tid()) return fail(ERROR_ACCESS_DENIED, nullptr);
  HWND top;
  {
    // The lock covers just the walk up the parents; it is released before activate_window sends
    // messages.
    user_guard g(user_lock());
    top = toplevel_of_locked(hwnd);
  }
  if (top != q->active) activate_window(top, false);
  // Read again because activate_window may have cleared the focus, in which case the old window
  // has had its WM_KILLFOCUS and must not get a second one. A WM_ACTIVATE handler may also have
  // focused hwnd already, which leaves nothing to do.
  old = q->focus;
  if (old == hwnd) return previous;
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have destroyed hwnd.
  if (!IsWindow(hwnd)) return previous;
  q->focus = hwnd;
  SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return previous;
}

HWND GetFocus(void) { return current_queue()->focus; }

// A child stands for its top-level window, and null deactivates the current one. The result is the
// window that was active before the call, so null can mean either none or a failure.
HWND SetActiveWindow(HWND hwnd) {
  const queue_ptr& q = current_queue();
  HWND old = q->active;
  if (hwnd) {
    auto w = find_window(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    if (w->tid != this_tid()) return fail(ERROR_ACCESS_DENIED, nullptr);
    user_guard g(user_lock());
    hwnd = toplevel_of_locked(hwnd);
  }
  activate_window(hwnd, false);
  return old;
}

HWND GetActiveWindow(void) { return current_queue()->active; }

BOOL SetForegroundWindow(HWND hwnd) {
  auto w = find_window(hwnd);
  if (!w) {
    // Another process's window: its own thread activates it.
    LRESULT done = 0;
    if (!IsWindow(hwnd) || !request_of_owner(hwnd, kRequestForeground, 0, &done) || !done) return FALSE;
    g_foreground = hwnd;
    return TRUE;
  }
  if (w->tid == this_tid()) {
    activate_window(GetAncestor(hwnd, GA_ROOT), false);
  } else {
    // Another thread activates its own window when it next runs its queue.
    PostMessageA(hwnd, WM_NULL, 0, 0);
  }
  g_foreground = hwnd;
  return TRUE;
}

// A handle whose window has ended is dropped on the way. The second load then returns null, or the
// window another thread has brought forward in between.
HWND GetForegroundWindow(void) {
  HWND h = g_foreground.load();
  if (h && !IsWindow(h)) g_foreground = nullptr;
  return g_foreground.load();
}

// Null gives the capture up. Setting the same window again sends no message; otherwise the former
// holder gets the new one in lParam.
HWND SetCapture(HWND hwnd) {
  const queue_ptr& q = current_queue();
  HWND old = q->capture;
  if (hwnd && !find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  q->capture = hwnd;
  if (old != hwnd) report_capture_changed(hwnd);
  if (old && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture(void) {
  const queue_ptr& q = current_queue();
  HWND old = q->capture;
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // finds nothing to release and the recursion ends.
  q->capture = nullptr;
  if (old) report_capture_changed(nullptr);
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture(void) { return current_queue()->capture; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT))
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard<std::mutex> g(g_track_m);
  // A query takes precedence over the other flags and writes its answer into the caller's
  // structure.
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = g_track_leave ? TME_LEAVE : 0;
    track->hwndTrack = g_track_leave;
    return TRUE;
  }
  if (track->dwFlags & TME_CANCEL) {
    // A cancel counts just for the window being tracked; one that names another window leaves the
    // request in place.
    if (g_track_leave == track->hwndTrack) g_track_leave = nullptr;
    return TRUE;
  }
  if (track->dwFlags & TME_LEAVE) g_track_leave = track->hwndTrack;
  return TRUE;
}
