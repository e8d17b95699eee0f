// Rectangles, coordinate mapping, the non-client model, SetWindowPos and
// ShowWindow.
#include <algorithm>

#include "window/internal.h"
#include "window/other_process.h"
#include "window/present_hooks.h"
#include "window/shared_windows.h"

namespace hb::win {

// Returns a width for each side, not a rectangle. One frame kind is chosen, the client and static
// edges are added to it on all sides, and caption and menu bar add to the top alone. With
// WS_THICKFRAME, a full caption and a menu, left is kSizeFrame and top is kSizeFrame + kCaption +
// kMenuBar.
RECT nonclient_insets(DWORD style, DWORD ex_style, bool menu) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  // The order matters, as the widest claim wins. WS_CAPTION is WS_BORDER and WS_DLGFRAME together,
  // so it is compared after masking; a bare test would take a window with just WS_BORDER for a
  // captioned one.
  if (style & WS_THICKFRAME) frame = kSizeFrame;
  else if ((style & WS_CAPTION) == WS_DLGFRAME || (style & WS_CAPTION) == WS_CAPTION || (ex_style & WS_EX_DLGMODALFRAME))
    frame = kFixedFrame;
  else if (style & WS_BORDER) frame = kBorder;
  if (ex_style & WS_EX_CLIENTEDGE) frame += kEdge;
  if (ex_style & WS_EX_STATICEDGE) frame += kBorder;
  r.left = r.top = r.right = r.bottom = frame;
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += (ex_style & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  if (menu) r.top += kMenuBar;
  return r;
}

RECT window_insets_locked(const window& w, bool menu) {
  // Until the display has given its frame, the sizes computed from the styles stand.
  if (!w.has_presented_frame) return nonclient_insets(w.style, w.ex_style, menu);
  // The display's frame holds the borders and the caption; the client and
  // static edges stay the layer's, round the client area below the menu bar.
  int edge = ((w.ex_style & WS_EX_CLIENTEDGE) ? kEdge : 0) + ((w.ex_style & WS_EX_STATICEDGE) ? kBorder : 0);
  const RECT& f = w.presented_frame;
  return {f.left + edge, f.top + edge + (menu ? kMenuBar : 0), f.right + edge, f.bottom + edge};
}

// For a window that is not a child, id holds the menu; for a child it is the control's number, so
// WS_CHILD has to be ruled out first.
bool has_menu_bar(const window& w) { return !(w.style & WS_CHILD) && w.id != 0 && !w.message_only; }

// rect is kept relative to the parent's client area, or to the screen for a top-level window. A
// child at left 10 in a parent whose client area starts at screen x 108 is at 118.
POINT window_origin_locked(const window& w) {
  POINT p{w.rect.left, w.rect.top};
  if (w.parent) {
    if (auto parent = find_window_locked(w.parent)) {
      POINT o = client_origin_locked(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

// client uses the same coordinates as rect, not offsets inside the window, so rect is not added.
// Recursion sums the levels: a top-level client at (8, 31) and a child client at (12, 42) give
// (20, 73). A parent that can't be found ends the sum there.
POINT client_origin_locked(const window& w) {
  POINT p{w.client.left, w.client.top};
  if (w.parent) {
    if (auto parent = find_window_locked(w.parent)) {
      POINT o = client_origin_locked(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

RECT screen_window_rect_locked(const window& w) {
  POINT o = window_origin_locked(w);
  return {o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

RECT screen_client_rect_locked(const window& w) {
  POINT o = client_origin_locked(w);
  return {o.x, o.y, o.x + (w.client.right - w.client.left), o.y + (w.client.bottom - w.client.top)};
}

// A window is visible when it and its whole chain of parents have WS_VISIBLE; a parent that can't
// be found counts as hidden.
bool visible_locked(const window& w) {
  const window* p = &w;
  for (;;) {
    if (!(p->style & WS_VISIBLE)) return false;
    if (!p->parent) return true;
    p = window_of_locked(p->parent);
    if (!p) return false;
  }
}

// Returns hwnd itself for a top-level window and null for an unknown one. If a parent is gone, the
// last window reached is the answer.
HWND toplevel_of_locked(HWND hwnd) {
  auto w = find_window_locked(hwnd);
  while (w && w->parent) {
    auto p = find_window_locked(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd() : nullptr;
}

// The window procedure turns a window rectangle into a client rectangle by rewriting it in place.
// In the long form rgrc[0] carries the new window rectangle in and the client rectangle out, with
// the old window and client rectangles behind it; those not given fall back to the new one.
// SetWindowPos calls it between its locked blocks, since it sends a message.
RECT calc_client(HWND hwnd, const RECT& window_rect, bool with_params, const RECT* old_window,
                 const RECT* old_client) {
  if (with_params) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = window_rect;
    p.rgrc[1] = old_window ? *old_window : window_rect;
    p.rgrc[2] = old_client ? *old_client : window_rect;
    SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    return p.rgrc[0];
  }
  RECT r = window_rect;
  SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

namespace {

// Moves w within its siblings, or within the top-level windows if it has no parent; the front of
// the list is the top. Message-only windows take no part in the order.
void restack_locked(window& w, HWND after) {
  if (w.message_only) return;
  std::vector<HWND>* list;
  // Declared out here so that the parent stays held while list points into its children.
  window_ptr parent;
  if (w.parent) {
    parent = find_window_locked(w.parent);
    if (!parent) return;
    list = &parent->children;
  } else {
    list = &toplevel_order_locked();
  }
  // Removed first so that the window is listed once. With A, B, C, putting C after A leaves A, B
  // and then gives A, C, B. A window placed after itself is no longer found and goes to the front.
  std::erase(*list, w.hwnd());
  if (after == HWND_BOTTOM) {
    list->push_back(w.hwnd());
    if (!w.parent) shared_window_to_bottom(w.handle);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list->insert(list->begin(), w.hwnd());
    // Top-level order is passed on to the shared records as well; child order stays within this
    // process.
    if (!w.parent) shared_window_to_top(w.handle);
    if (after == HWND_TOPMOST && !w.parent) w.ex_style |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w.ex_style &= ~WS_EX_TOPMOST;
    shared_window_set_style(w.handle, w.style, w.ex_style);
  } else {
    auto it = std::find(list->begin(), list->end(), after);
    if (it == list->end()) list->insert(list->begin(), w.hwnd());
    else list->insert(it + 1, w.hwnd());
  }
}

void invalidate_all(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }

}  // namespace

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (hwnd == desktop_window()) return *rect = {0, 0, screen_width(), screen_height()}, TRUE;
  {
    // The lock ends with this block, before the lookup in the shared records.
    user_guard g(user_lock());
    if (auto w = find_window_locked(hwnd)) {
      *rect = screen_window_rect_locked(*w);
      return TRUE;
    }
  }
  // Another process's window: its place as its owner last published it.
  if (reinterpret_cast<uintptr_t>(hwnd) <= 0xFFFFFFFFu && shared_window_screen_rect(HbHwndToU32(hwnd), rect))
    return TRUE;
  return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
}

// The rectangle starts at 0, 0, so right and bottom are the size. When the borders are wider than
// the window the difference turns negative, say 4 - 16 = -12, and is reported as 0.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (hwnd == desktop_window()) return *rect = {0, 0, screen_width(), screen_height()}, TRUE;
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  *rect = {0, 0, std::max<LONG>(w->client.right - w->client.left, 0), std::max<LONG>(w->client.bottom - w->client.top, 0)};
  return TRUE;
}

// Grows a wanted client rectangle outwards by the insets. With insets of 8, 31, 8, 8 the rectangle
// 0, 0, 100, 100 becomes -8, -31, 108, 108.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return fail(ERROR_INVALID_PARAMETER, FALSE);
  RECT in = nonclient_insets(style, ex_style, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  POINT o = client_origin_locked(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  POINT o = client_origin_locked(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Adds the difference between the two client origins to each point. From an origin of (100, 50) to
// one of (30, 20) the offset is (70, 30), so (5, 5) becomes (75, 35). Both windows are looked up
// before a point is changed, so a failure leaves the points alone.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  user_guard g(user_lock());
  POINT of{0, 0}, ot{0, 0};
  // The desktop and null both mean screen coordinates, with an origin of 0, 0.
  if (from == desktop_window()) from = nullptr;
  if (to == desktop_window()) to = nullptr;
  if (from) {
    auto w = find_window_locked(from);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    of = client_origin_locked(*w);
  }
  if (to) {
    auto w = find_window_locked(to);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    ot = client_origin_locked(*w);
  }
  LONG dx = of.x - ot.x, dy = of.y - ot.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The offset is packed as two signed 16-bit halves, x low and y high. Zero is also the result
  // for windows with equal origins, so it does not prove a failure.
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

// Right and bottom are outside, so a point on the seam of two adjoining windows hits just one of
// them.
static bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible, enabled window of this process under a screen point.
HWND WindowFromPoint(POINT point) {
  user_guard g(user_lock());
  window_ptr hit;
  for (HWND h : toplevel_order_locked()) {
    auto w = find_window_locked(h);
    if (w && (w->style & WS_VISIBLE) && contains(screen_window_rect_locked(*w), point)) {
      hit = w;
      break;
    }
  }
  if (!hit) return nullptr;
  // Goes down one level per turn: the first visible child under the point becomes the new
  // candidate, until none is found.
  for (;;) {
    window_ptr next;
    // On the frame, caption or menu bar the window itself is the answer; its children lie in the
    // client area.
    if (!contains(screen_client_rect_locked(*hit), point)) break;
    for (HWND c : hit->children) {
      auto w = find_window_locked(c);
      if (w && (w->style & WS_VISIBLE) && contains(screen_window_rect_locked(*w), point)) {
        // The search of this level ends at the first child hit, even a disabled one. Such a child
        // hides the siblings below it, and its parent gets the point.
        if (!(w->style & WS_DISABLED)) next = w;
        break;
      }
    }
    if (!next) break;
    hit = next;
  }
  return hit->hwnd();
}

// Looks at direct children only, hidden and disabled ones included. The point is in the parent's
// client coordinates; outside that area the result is null, and inside it but on no child it is
// the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  user_guard g(user_lock());
  auto p = find_window_locked(parent);
  if (!p) return nullptr;
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!contains(client, point)) return nullptr;
  for (HWND c : p->children) {
    auto w = find_window_locked(c);
    if (!w) continue;
    RECT r = w->rect;
    // The child's rect is already relative to the parent's client area, so nothing needs
    // converting.
    if (contains(r, point)) return c;
  }
  return parent;
}

BOOL IsWindowVisible(HWND hwnd) {
  {
    user_guard g(user_lock());
    if (auto w = find_window_locked(hwnd)) return visible_locked(*w) ? TRUE : FALSE;
  }
  window_record r;
  if (!shared_window_get(HbHwndToU32(hwnd), &r)) return FALSE;
  // The record's own flag decides here; the parents are not looked at, unlike for a window of this
  // process.
  return (r.style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  if (auto w = find_window(hwnd)) return (w->style & WS_MINIMIZE) ? TRUE : FALSE;
  window_record r;
  return shared_window_get(HbHwndToU32(hwnd), &r) && (r.style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = find_window(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Lets the window edit the request, works out the client area, commits both under the lock, then
// repaints, notifies and perhaps activates. Messages go out between the locked blocks, so the
// state is checked again after them.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = find_window(hwnd);
  if (!w) {
    // Another process's window: its own thread makes it topmost or not;
    // nothing else of it changes from here.
    constexpr UINT kOnlyOrder = SWP_NOMOVE | SWP_NOSIZE;
    // Both SWP_NOMOVE and SWP_NOSIZE must be set, and SWP_NOACTIVATE is the one other flag
    // accepted.
    bool topmost_only = (after == HWND_TOPMOST || after == HWND_NOTOPMOST) &&
                        (flags & ~(kOnlyOrder | SWP_NOACTIVATE)) == 0 && (flags & kOnlyOrder) == kOnlyOrder;
    if (!topmost_only || !shared_window_get(HbHwndToU32(hwnd), nullptr))
      return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    LRESULT done = FALSE;
    WPARAM on = after == HWND_TOPMOST ? TRUE : FALSE;
    return request_of_owner(hwnd, kRequestTopmost, on, &done) && done ? TRUE : FALSE;
  }
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  RECT old_rect, old_client, old_screen;
  bool was_visible, was_shown;
  {
    user_guard g(user_lock());
    old_rect = w->rect;
    old_client = w->client;
    old_screen = screen_window_rect_locked(*w);
    // was_visible is the window's own flag, while was_shown also asks for its parents: a child
    // with WS_VISIBLE in a hidden parent is the first but not the second.
    was_visible = (w->style & WS_VISIBLE) != 0;
    was_shown = visible_locked(*w);
  }
  // The current place is filled in, so the handler sees real numbers and new_rect needs no special
  // case for the flags.
  if (flags & SWP_NOMOVE) {
    wp.x = old_rect.left;
    wp.y = old_rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = old_rect.right - old_rect.left;
    wp.cy = old_rect.bottom - old_rect.top;
  }
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The handler may have destroyed the window.
  if (!IsWindow(hwnd)) return FALSE;
  // From here on wp counts, not the arguments, because the handler may have changed place, order
  // or flags.
  RECT new_rect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  bool sized = (new_rect.right - new_rect.left) != (old_rect.right - old_rect.left) ||
               (new_rect.bottom - new_rect.top) != (old_rect.bottom - old_rect.top);
  RECT new_client = old_client;
  if (moved || sized || (wp.flags & SWP_FRAMECHANGED))
    new_client = calc_client(hwnd, new_rect, true, &old_rect, &old_client);
  // Both stand for a change of state: SWP_SHOWWINDOW on a window with WS_VISIBLE set is no show,
  // and so brings no repaint or activation.
  bool show = (wp.flags & SWP_SHOWWINDOW) && !was_visible;
  bool hide = (wp.flags & SWP_HIDEWINDOW) && was_visible;
  {
    user_guard g(user_lock());
    // Tested again under the lock, since the WM_NCCALCSIZE handler could have ended the window.
    if (w->destroyed) return FALSE;
    w->rect = new_rect;
    w->client = new_client;
    // Published with each change of place, as other processes read a window's rectangle from the
    // shared record.
    shared_window_set_place(w->handle, new_rect, new_client);
    if (!(wp.flags & SWP_NOZORDER)) restack_locked(*w, wp.hwndInsertAfter);
    if (show) w->style |= WS_VISIBLE;
    if (hide) w->style &= ~WS_VISIBLE;
    if (show || hide) shared_window_set_style(w->handle, w->style, w->ex_style);
  }
  bool client_sized = (new_client.right - new_client.left) != (old_client.right - old_client.left) ||
                      (new_client.bottom - new_client.top) != (old_client.bottom - old_client.top);
  bool client_moved = new_client.left != old_client.left || new_client.top != old_client.top;
  if (!(wp.flags & SWP_NOREDRAW)) {
    UINT cs = w->cls->style;
    // A show, a frame change, or a new client size in a class with a redraw style repaints the
    // window with its children. Any other change of client size invalidates the client area alone,
    // and a plain move neither.
    if (show || ((client_sized) && (cs & (CS_HREDRAW | CS_VREDRAW))) || (wp.flags & SWP_FRAMECHANGED))
      invalidate_all(hwnd);
    else if (client_sized)
      InvalidateRect(hwnd, nullptr, TRUE);
  }
  // Runs after WS_VISIBLE is cleared, so the search for a successor sees this window as hidden.
  if (hide) window_going_away(hwnd);
  bool changed = moved || sized || show || hide || !(wp.flags & SWP_NOZORDER) || (wp.flags & SWP_FRAMECHANGED);
  if (changed) {
    // The flags tell the receiver what stayed the same, judged by the actual rectangles: a call
    // that asked for a move to the present place arrives with SWP_NOMOVE.
    if (!client_sized) wp.flags |= kSwpNoClientSize;
    if (!client_moved) wp.flags |= kSwpNoClientMove;
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  // The rectangle and visibility from before the change go along, as the window no longer holds
  // them.
  if (changed) report_window_changed(hwnd, old_screen, was_shown, wp.flags);
  // Only a window that has just become visible is activated here. ShowWindow handles one that was
  // visible already.
  if (show && !(wp.flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOACTIVATE) &&
      w->tid == this_tid())
    activate_window(hwnd, false);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Raises without activating, since SetWindowPos activates a window just when it becomes visible.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns whether the window was visible before, not whether the call worked. Each command updates
// the styles under the lock first and leaves the move, the repaint and the messages about them to
// SetWindowPos.
BOOL ShowWindow(HWND hwnd, int cmd) {
  auto w = find_window(hwnd);
  if (!w) {
    // Another process's window: its own thread shows it.
    LRESULT was_visible = FALSE;
    if (!shared_window_get(HbHwndToU32(hwnd), nullptr)) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!request_of_owner(hwnd, kRequestShowWindow, static_cast<WPARAM>(cmd), &was_visible)) return FALSE;
    return was_visible ? TRUE : FALSE;
  }
  if (cmd == SW_RESTORE) {
    // A window placed minimized with WPF_RESTORETOMAXIMIZED comes back maximized, once.
    user_guard g(user_lock());
    if ((w->style & WS_MINIMIZE) && w->restore_to_maximized) cmd = SW_SHOWMAXIMIZED;
  }
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  bool child = (w->style & WS_CHILD) != 0;
  UINT swp = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  switch (cmd) {
    case SW_HIDE:
      // Hiding a hidden window sends no messages.
      if (!was_visible) return FALSE;
      SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swp | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      return TRUE;
    case SW_SHOWMAXIMIZED: {
      RECT area{0, 0, screen_width(), screen_height()};
      // A maximized child fills its parent's client area instead of the screen.
      if (child) GetClientRect(w->parent, &area);
      {
        user_guard g(user_lock());
        // Saved only from the normal state. Going from minimized to maximized would otherwise
        // store the parking place at -32000 as the place to restore to.
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal_rect = w->rect;
        // The style is changed before SetWindowPos, whose SWP_FRAMECHANGED makes the client area
        // be worked out anew even if the rectangle stays the same.
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        w->restore_to_maximized = false;
        shared_window_set_style(w->handle, w->style, w->ex_style);
      }
      if (!was_visible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED);
      return was_visible ? TRUE : FALSE;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      // The platform's usual off-screen place for minimized windows, used unless a placement has
      // set a position.
      POINT at{-32000, -32000};
      {
        user_guard g(user_lock());
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal_rect = w->rect;
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        if (w->has_min_position) at = w->min_position;
        shared_window_set_style(w->handle, w->style, w->ex_style);
      }
      if (!was_visible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(hwnd, nullptr, at.x, at.y, 160, kCaption + 2 * kSizeFrame,
                   SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      return was_visible ? TRUE : FALSE;
    }
    default: {
      bool restore = false;
      RECT normal{};
      {
        user_guard g(user_lock());
        // Only these three commands leave the minimized or maximized state. SW_SHOW on a minimized
        // window makes it visible and keeps it minimized.
        if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT) &&
            (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
          restore = true;
          normal = w->normal_rect;
          w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
          w->restore_to_maximized = false;
          shared_window_set_style(w->handle, w->style, w->ex_style);
        }
      }
      if (!was_visible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
      UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER;
      if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || child) flags |= SWP_NOACTIVATE;
      if (restore)
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     flags | SWP_FRAMECHANGED);
      else
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
      // SetWindowPos activates on the change to visible, so a window that was visible already gets
      // its activation here.
      if (was_visible && !child && !(flags & SWP_NOACTIVATE) && w->tid == this_tid() && cmd != SW_SHOWNA) {
        // A disabled window (one a modal pop-up holds) hands the activation
        // to its last active pop-up.
        HWND target = (w->style & WS_DISABLED) ? last_active_popup(hwnd) : hwnd;
        // A disabled window with no other pop-up to offer is its own target, and then the
        // activation stays where it is.
        if (target != hwnd || !(w->style & WS_DISABLED)) activate_window(target, false);
      }
      return was_visible ? TRUE : FALSE;
    }
  }
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (!placement) return fail(ERROR_INVALID_PARAMETER, FALSE);
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = (w->has_min_position ? WPF_SETMINPOSITION : 0) |
                     ((w->restore_to_maximized && (w->style & WS_MINIMIZE)) ? WPF_RESTORETOMAXIMIZED : 0);
  // Minimized is tested first, then maximized, so a hidden window in either state reports that
  // state and not SW_HIDE.
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                  : SW_HIDE;
  placement->ptMinPosition = w->has_min_position ? w->min_position : POINT{-1, -1};
  placement->ptMaxPosition = w->max_position;
  // In the normal state the current rectangle is the normal one; normal_rect may be left from an
  // earlier minimize or maximize.
  placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal_rect : w->rect;
  return TRUE;
}

// Stores the normal rectangle before ShowWindow runs, because a restoring command reads it from
// there.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement) return fail(ERROR_INVALID_PARAMETER, FALSE);
  auto w = find_window(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  const RECT& normal = placement->rcNormalPosition;
  bool in_normal_state;
  {
    user_guard g(user_lock());
    w->normal_rect = normal;
    w->max_position = placement->ptMaxPosition;
    if (placement->flags & WPF_SETMINPOSITION) {
      w->has_min_position = true;
      w->min_position = placement->ptMinPosition;
    }
    // Taken before ShowWindow changes the state, as it decides whether the window moves now.
    in_normal_state = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
  }
  // A minimized or maximized window keeps its place: the normal one is
  // where its next restore goes.
  if (in_normal_state)
    SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  const int cmd = static_cast<int>(placement->showCmd);
  ShowWindow(hwnd, cmd);
  {
    user_guard g(user_lock());
    const bool minimized_cmd = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE ||
                               cmd == SW_FORCEMINIMIZE;
    // Set once ShowWindow has really left the window minimized. The next SW_RESTORE then turns
    // into SW_SHOWMAXIMIZED, which clears the mark, so it works a single time.
    if (minimized_cmd && (w->style & WS_MINIMIZE))
      w->restore_to_maximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
  }
  return TRUE;
}
