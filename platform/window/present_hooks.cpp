// The reports to a presenter, work run on a window's thread, and the
// presented frame and show state of top-level windows.
#include <atomic>

#include <hb_testing.h>

#include "window/internal.h"
#include "window/present_hooks.h"
#include "window/shared_windows.h"

namespace hb::win {
namespace {

// Passes window changes to the one installed table of callbacks, and carries a presenter's wishes
// back to the windows. Each report loads the table pointer once and does nothing when it or the
// wanted callback is null; a window change without a table may instead trigger the one headless
// notice. In the other direction, work is queued to a window's thread, and frame or maximized
// state is stored under the user lock and then applied by SetWindowPos after the lock is released.
// The display's window ids go through the shared window table, where other processes can read
// them.
std::atomic<const present_events*> g_events{nullptr};
std::atomic<void (*)(HWND)> g_headless_show{nullptr};
// Set once and not cleared again, so installing another listener later does not bring a second
// notice.
std::atomic<bool> g_headless_told{false};

// Acquire pairs with the release in install_present_events: a thread that sees the pointer also
// sees the callbacks filled in before it was installed.
const present_events* events() { return g_events.load(std::memory_order_acquire); }

}  // namespace

void install_present_events(const present_events* e) { g_events.store(e, std::memory_order_release); }

bool presenting() { return events() != nullptr; }

void set_headless_show_listener(void (*listener)(HWND hwnd)) { g_headless_show.store(listener); }

void report_window_changed(HWND hwnd, const RECT& old_screen, bool was_shown, UINT swp_flags) {
  if (auto e = events()) {
    if (e->window_changed) e->window_changed(hwnd, old_screen, was_shown, swp_flags);
    // An installed table ends the report here even without a window_changed callback: the headless
    // notice is for windows that nothing presents.
    return;
  }
  if (!(swp_flags & SWP_SHOWWINDOW) || was_shown || g_headless_told.load(std::memory_order_relaxed)) return;
  if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) || !IsWindowVisible(hwnd)) return;
  auto listener = g_headless_show.load();
  // The exchange lets one thread win when two windows first show at the same time. The listener is
  // tested first, so a show without a listener does not use up the single notice.
  if (listener && !g_headless_told.exchange(true)) listener(hwnd);
}

void report_window_text_changed(HWND hwnd) {
  if (auto e = events(); e && e->window_text_changed) e->window_text_changed(hwnd);
}

void report_window_activated(HWND hwnd) {
  if (auto e = events(); e && e->window_activated) e->window_activated(hwnd);
}

void report_capture_changed(HWND capture) {
  if (auto e = events(); e && e->capture_changed) e->capture_changed(capture);
}

void report_cursor_set(HCURSOR cursor) {
  if (auto e = events(); e && e->cursor_set) e->cursor_set(cursor);
}

void report_thread_idle() {
  if (auto e = events(); e && e->thread_idle) e->thread_idle();
}

// True from another thread means queued, not done: handle_sent drops the work if the window is
// destroyed before its turn comes.
bool run_on_window_thread(HWND hwnd, std::function<void()> work) {
  auto w = find_window(hwnd);
  if (!w || w->destroyed) return false;
  if (w->tid == this_tid()) {
    work();
    return true;
  }
  auto sm = std::make_shared<sent_message>();
  // handle_sent looks this window up to decide whether the task may still run, then runs it in
  // place of the window procedure.
  sm->hwnd = hwnd;
  // Makes complete_sent return at once, as no sender waits for an answer.
  sm->notify_only = true;
  sm->task = std::move(work);
  return deliver_sent(w->queue, sm);
}

void set_presented_frame(HWND hwnd, const RECT& frame) {
  auto w = find_window(hwnd);
  if (!w) return;
  RECT place;
  {
    user_guard g(user_lock());
    if (w->destroyed || (w->style & WS_CHILD)) return;
    const RECT& f = w->presented_frame;
    // A display that repeats the same frame causes no new layout.
    if (w->has_presented_frame && f.left == frame.left && f.top == frame.top && f.right == frame.right &&
        f.bottom == frame.bottom)
      return;
    // The window rectangle keeps its place, the one the program asked for
    // and saves: the new frame takes its room inside it, and the content
    // moves within. A window shown again at a saved place thus stays there,
    // with a display's frame or without one.
    place = w->rect;
    w->has_presented_frame = true;
    w->presented_frame = frame;
  }
  // Place and size are the present ones; SWP_FRAMECHANGED is what has the client area worked out
  // again with the new frame.
  SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool presented_frame(HWND hwnd, RECT* frame) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w || !w->has_presented_frame) return false;
  *frame = w->presented_frame;
  return true;
}

void set_shown_window(HWND hwnd, uint32_t shown) {
  auto w = find_window(hwnd);
  if (w && !w->destroyed) shared_window_set_shown(w->handle, shown);
}

uint32_t shown_window(HWND hwnd) {
  // Handles in the shared table have 32 bits; a wider value must not be cut down to one that names
  // some other window.
  if (reinterpret_cast<uintptr_t>(hwnd) > 0xFFFFFFFFu) return 0;
  window_record r;
  return shared_window_get(HbHwndToU32(hwnd), &r) ? r.shown : 0;
}

std::vector<std::pair<HWND, uint32_t>> shown_owned_elsewhere(HWND hwnd) {
  std::vector<std::pair<HWND, uint32_t>> out;
  const uint32_t owner = HbHwndToU32(hwnd);
  const int32_t me = this_pid();
  // A pop-up counts when it is owned by hwnd, belongs to another process, has a display window
  // told for it and carries WS_VISIBLE. The order is that of the shared list.
  for (const window_record& r : shared_toplevel_windows())
    if (r.owner == owner && r.pid != me && r.shown && (r.style & WS_VISIBLE)) out.emplace_back(HbU32ToHwnd(r.handle), r.shown);
  return out;
}

void set_presented_maximized(HWND hwnd, bool maximized) {
  auto w = find_window(hwnd);
  if (!w) return;
  {
    user_guard g(user_lock());
    // Leaving when the state already matches also protects normal_rect: a repeated maximize would
    // otherwise save the maximized rectangle as the place to restore to.
    if (w->destroyed || (w->style & WS_MINIMIZE) || ((w->style & WS_MAXIMIZE) != 0) == maximized) return;
    if (maximized) {
      w->normal_rect = w->rect;
      w->style |= WS_MAXIMIZE;
    } else {
      w->style &= ~WS_MAXIMIZE;
    }
  }
  // Nothing moves here; the call has the frame worked out again for the changed style.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace hb::win

BOOL HbPresenting(void) { return hb::win::presenting() ? TRUE : FALSE; }
