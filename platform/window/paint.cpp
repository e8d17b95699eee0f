// The update region (kept as its bounding rectangle in client coordinates)
// and the paint cycle around it.
#include <algorithm>

#include "window/internal.h"
#include "window/window_events.h"

namespace hb::win {
namespace {

// Collects what must be repainted in each window as one growing rectangle and turns it into
// WM_PAINT. Invalidation widens the rectangle under the user lock and then signals the window's
// queue, whose retrieval asks window_needs_paint_locked and hands out WM_PAINT for as long as that
// holds. Validation shrinks or clears the rectangle, which ends the repeats. UpdateWindow and
// RDW_UPDATENOW skip the queue and send WM_PAINT directly, after the lock is released. A pending
// erase travels with the region and is dropped when the region empties.
RECT client_box_locked(const window& w) { return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top}; }

// Touching edges count as empty, and so does the inverted rectangle that intersect returns for two
// rectangles that do not meet.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A null rect means the whole client area. A rectangle wholly outside the client area changes
// nothing and wakes nobody.
void invalidate(HWND hwnd, const RECT* rect, bool erase) {
  queue_ptr q;
  {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    if (!w || w->destroyed) return;
    RECT box = client_box_locked(*w);
    RECT r = rect ? intersect(*rect, box) : box;
    if (empty(r)) return;
    if (w->has_update) {
      // The union is a bounding box, so it may take in area nobody asked for: {0,0,10,10} and
      // {20,20,30,30} become {0,0,30,30}.
      w->update = {std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                   std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    } else {
      w->update = r;
      w->has_update = true;
    }
    // Sticky: a later call without erase does not take back an erase still owed to the earlier
    // part.
    if (erase) w->erase_pending = true;
    q = w->queue;
  }
  // Paint is no queued message but is found by looking at the windows, so a sleeping thread needs
  // this signal to look again. It comes after the user lock is released; q keeps the queue alive
  // until then.
  q->signal();
}

void validate(HWND hwnd, const RECT* rect) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w || !w->has_update) return;
  if (!rect) {
    w->has_update = false;
    w->erase_pending = false;
    return;
  }
  // A rectangle that covers the region's whole width or height shrinks it;
  // one that covers all of it empties it.
  RECT u = w->update, v = *rect;
  if (v.left <= u.left && v.right >= u.right && v.top <= u.top && v.bottom >= u.bottom) {
    w->has_update = false;
    w->erase_pending = false;
    return;
  }
  // With the region {0,0,100,50}, validating {0,0,100,20} leaves {0,20,100,50}. A band through the
  // middle, such as {0,10,100,20}, leaves the region whole, since the rest would not be one
  // rectangle.
  if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom > u.top) u.top = v.bottom;
    else if (v.bottom >= u.bottom && v.top < u.bottom) u.bottom = v.top;
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left) u.left = v.right;
    else if (v.right >= u.right && v.left < u.right) u.right = v.left;
  }
  w->update = u;
  if (empty(u)) {
    w->has_update = false;
    w->erase_pending = false;
  }
}

// Each window's children are listed before the window's own descendants are visited, so a parent
// precedes its children. The result is a snapshot of handles: a window may be gone by the time the
// caller reaches it, so users look each one up again.
std::vector<HWND> descendants(HWND hwnd) {
  std::vector<HWND> out;
  user_guard g(user_lock());
  std::vector<HWND> stack{hwnd};
  while (!stack.empty()) {
    HWND h = stack.back();
    stack.pop_back();
    auto w = find_window_locked(h);
    if (!w) continue;
    for (HWND c : w->children) {
      out.push_back(c);
      stack.push_back(c);
    }
  }
  return out;
}

void update_now(HWND hwnd) {
  bool paint;
  {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    // Windows of other threads are passed over here; their own threads find the paint when they
    // next look at their queues.
    paint = w && window_needs_paint_locked(*w) && w->tid == this_tid();
  }
  if (paint) SendMessageA(hwnd, WM_PAINT, 0, 0);
}

// Painting now reaches the children as well: a window that shows itself and
// then works without pumping messages (a progress dialog) must show its
// controls, not only its own background. Parents paint before children.
void update_tree_now(HWND hwnd) {
  update_now(hwnd);
  for (HWND h : descendants(hwnd)) update_now(h);
}

}  // namespace

// The caller holds the user lock. An internal paint counts even when the update region is empty.
bool window_needs_paint_locked(const window& w) {
  return !w.destroyed && (w.has_update || w.internal_paint) && visible_locked(w);
}

bool window_needs_erase(HWND hwnd) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  return w && w->has_update && w->erase_pending;
}

void window_erased(HWND hwnd) {
  user_guard g(user_lock());
  if (auto w = find_window_locked(hwnd)) w->erase_pending = false;
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    std::vector<HWND> tops;
    {
      user_guard g(user_lock());
      // Copied so that the lock is not held while each window is invalidated and its queue
      // signalled.
      tops = toplevel_order_locked();
    }
    for (HWND h : tops) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
  }
  if (!find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  invalidate(hwnd, rect, erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  RECT box;
  // The region counts by its bounding box alone; when no box can be had, the whole client area is
  // invalidated.
  if (!gdi_region_box(region, &box)) return InvalidateRect(hwnd, nullptr, erase);
  return InvalidateRect(hwnd, &box, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  if (!hwnd) return InvalidateRect(nullptr, nullptr, TRUE);
  if (!find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  validate(hwnd, rect);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  bool has;
  {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    has = w->has_update;
    if (rect) *rect = has ? w->update : RECT{0, 0, 0, 0};
  }
  if (has && erase && window_needs_erase(hwnd)) {
    // Cleared before the erase is drawn, so that a call made meanwhile does not find it pending
    // and erase again.
    window_erased(hwnd);
    gdi_erase_now(hwnd);
  }
  return has ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  update_tree_now(hwnd);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!hwnd) hwnd = nullptr;
  if (hwnd && !find_window(hwnd)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (!hwnd) return InvalidateRect(nullptr, nullptr, TRUE);
  RECT box;
  const RECT* area = rect;
  // rect wins over region when both are given; with neither, area stays null and means the whole
  // client area.
  if (!area && region && gdi_region_box(region, &box)) area = &box;
  std::vector<HWND> targets{hwnd};
  if (flags & RDW_ALLCHILDREN) {
    auto d = descendants(hwnd);
    targets.insert(targets.end(), d.begin(), d.end());
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    HWND h = targets[i];
    // The area is in the client coordinates of hwnd and would be wrong for a child, so children
    // are taken whole.
    const RECT* r = i == 0 ? area : nullptr;
    if (flags & RDW_INVALIDATE) invalidate(h, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) validate(h, r);
    if (flags & (RDW_INTERNALPAINT | RDW_NOINTERNALPAINT)) {
      user_guard g(user_lock());
      if (auto w = find_window_locked(h)) w->internal_paint = (flags & RDW_INTERNALPAINT) != 0;
    }
    // Setting internal_paint wakes nobody by itself, unlike invalidate, which signals on its own.
    if (flags & RDW_INTERNALPAINT)
      if (auto w = find_window(h)) w->queue->signal();
  }
  // A second pass, so that painting starts after all targets are marked. Without RDW_ALLCHILDREN
  // this paints hwnd alone, where UpdateWindow reaches the children too.
  if (flags & RDW_UPDATENOW)
    for (HWND h : targets) update_now(h);
  return TRUE;
}
