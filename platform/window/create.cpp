// Creating and destroying windows, with the platform's message order.
#include <algorithm>

#include "window/internal.h"
#include "window/ipc.h"
#include "window/shared_windows.h"

namespace hb::win {
namespace {

int g_cascade = 0;
constexpr DWORD kErrorChildWithoutParent = 1406;

void collect_postorder_locked(const window& w, std::vector<HWND>* out) {
  for (HWND c : w.children) {
    auto cw = find_window_locked(c);
    if (!cw) continue;
    collect_postorder_locked(*cw, out);
    out->push_back(c);
  }
}

// Children first: every descendant, depth first, in z-order.
void collect_tree_locked(const window& w, std::vector<HWND>* out) {
  for (HWND c : w.children) {
    auto cw = find_window_locked(c);
    if (!cw) continue;
    out->push_back(c);
    collect_tree_locked(*cw, out);
  }
}

void send_parent_notify(HWND child, UINT event) {
  auto w = find_window(child);
  if (!w || !(w->style & WS_CHILD) || (w->ex_style & WS_EX_NOPARENTNOTIFY)) return;
  HWND h = child;
  for (;;) {
    auto cw = find_window(h);
    if (!cw || !(cw->style & WS_CHILD) || !cw->parent || (cw->ex_style & WS_EX_NOPARENTNOTIFY)) return;
    SendMessageA(cw->parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(child));
    h = cw->parent;
  }
}

// Frees a window's state once its last message has gone.
void free_window(HWND hwnd) {
  window_ptr w;
  {
    user_guard g(user_lock());
    w = find_window_locked(hwnd);
    if (!w) return;
    if (w->parent) {
      if (auto p = find_window_locked(w->parent)) std::erase(p->children, hwnd);
    }
    std::erase(w->queue->windows, hwnd);
    w->destroyed = true;
    w->cls->windows--;
    remove_window_locked(w->handle);
  }
  kill_window_timers(w->queue, hwnd);
  notify_window_destroyed(hwnd);
  shared_window_free(w->handle);
}

// The top level of another process's window as the root's table records
// it; null when the handle names no live window.
HWND foreign_toplevel(HWND hwnd) {
  if (reinterpret_cast<uintptr_t>(hwnd) > 0xFFFFFFFFu) return nullptr;
  window_record r;
  uint32_t h = HbHwndToU32(hwnd);
  for (int depth = 0; depth < 64; ++depth) {  // a tree is shallow; a damaged table is not followed round
    if (!shared_window_get(h, &r)) return nullptr;
    if (!r.parent || r.parent == kParentMessageOnly || !(r.style & WS_CHILD)) return HbU32ToHwnd(h);
    h = r.parent;
  }
  return nullptr;
}

// Default placement: only overlapped windows get one; pop-up and child
// windows asking for it get zeros, as on the platform. The place given is
// on the work area with the whole frame, caption included, as far as the
// window fits; its top-left corner stays on it when it does not.
void default_placement(DWORD style, int& x, int& y, int& width, int& height) {
  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  const RECT work = work_area();
  const bool place = x == CW_USEDEFAULT && overlapped;
  if (x == CW_USEDEFAULT) {
    if (!overlapped) {
      x = y = 0;
    } else {
      int step = (g_cascade++ % 8) * 26;
      x = work.left + 40 + step;
      y = work.top + 40 + step;
    }
  }
  if (width == CW_USEDEFAULT) {
    if (!overlapped) {
      width = height = 0;
    } else {
      width = (work.right - work.left) * 3 / 4;
      height = (work.bottom - work.top) * 3 / 4;
    }
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (place) {
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
  }
}

// Enters a new window in the tables: its thread's windows, its parent's
// children (first in z-order) or the top-level order, and the shared record
// that other processes see.
void link_window(const window_ptr& w, HWND parent, bool message_only) {
  HWND hwnd = w->hwnd();
  uint32_t handle = w->handle;
  {
    user_guard g(user_lock());
    add_window_locked(w);
    w->queue->windows.push_back(hwnd);
    if (parent) {
      find_window_locked(parent)->children.insert(find_window_locked(parent)->children.begin(), hwnd);
    } else if (!message_only) {
      toplevel_order_locked().insert(toplevel_order_locked().begin(), hwnd);
    }
  }
  shared_window_set_tree(handle, message_only ? kParentMessageOnly : HbHwndToU32(parent), HbHwndToU32(w->owner),
                         static_cast<int32_t>(parent ? w->id : 0));
  shared_window_set_style(handle, w->style, w->ex_style);
  shared_window_set_place(handle, w->rect, w->client);
}

// The creation messages in the platform's order (WM_GETMINMAXINFO,
// WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY) and the first
// show; null when the window refused creation or went during it.
HWND send_creation_messages(const window_ptr& w, CREATESTRUCTA& cs, DWORD style) {
  HWND hwnd = w->hwnd();
  if (!(style & WS_CHILD) || (style & WS_THICKFRAME)) {
    MINMAXINFO mm{};
    mm.ptMaxSize = {screen_width(), screen_height()};
    mm.ptMaxPosition = {0, 0};
    mm.ptMinTrackSize = {112, 27};
    mm.ptMaxTrackSize = {screen_width() + 12, screen_height() + 12};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  }
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(hwnd)) {
      SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
      free_window(hwnd);
    }
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  RECT wr;
  {
    user_guard g(user_lock());
    wr = w->rect;
  }
  RECT client = calc_client(hwnd, wr, false, nullptr, nullptr);
  {
    user_guard g(user_lock());
    w->client = client;
    shared_window_set_place(w->handle, w->rect, w->client);
  }
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  {
    RECT c;
    {
      user_guard g(user_lock());
      c = w->client;
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  }
  send_parent_notify(hwnd, WM_CREATE);
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) {
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace
}  // namespace hb::win

using namespace hb;
using namespace hb::win;

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const queue_ptr& q = current_queue();
  bool message_only = parent == HWND_MESSAGE;
  if (message_only) parent = nullptr;
  auto w = std::make_shared<window>();
  {
    user_guard g(user_lock());
    w->cls = find_class_locked(class_name, instance);
    if (!w->cls) return fail(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
    if (parent) {
      auto p = find_window_locked(parent);
      if (!p) {
        // A window of another process owns a pop-up (a host's dialog over a
        // browser's window); it cannot hold a child.
        HWND foreign = (style & WS_CHILD) ? nullptr : foreign_toplevel(parent);
        if (!foreign) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
        w->owner = foreign;
        parent = nullptr;
      } else if (!(style & WS_CHILD)) {
        // A non-child window with a "parent" is owned by that window's top level.
        w->owner = toplevel_of_locked(parent);
        parent = nullptr;
      }
    } else if (style & WS_CHILD) {
      return fail(kErrorChildWithoutParent, nullptr);
    }
    w->cls->windows++;
  }
  uint32_t handle = shared_window_alloc(this_tid(), w->cls->name);
  if (!handle) {
    user_guard g(user_lock());
    w->cls->windows--;
    return fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
  w->handle = handle;
  w->proc = w->cls->proc;
  w->style = (style & ~WS_VISIBLE);
  if (!(style & WS_CHILD) && !message_only) w->style |= WS_CLIPSIBLINGS;
  if ((style & WS_CAPTION) == WS_CAPTION && !(style & WS_CHILD)) ex_style |= WS_EX_WINDOWEDGE;
  w->ex_style = ex_style;
  w->instance = instance;
  w->parent = parent;
  w->message_only = message_only;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  w->tid = this_tid();
  w->queue = q;
  w->extra.assign(static_cast<size_t>(w->cls->wnd_extra), 0);

  default_placement(style, x, y, width, height);
  w->rect = {x, y, x + width, y + height};
  w->client = w->rect;
  if (style & WS_VSCROLL) w->vbar.max = 100;
  if (style & WS_HSCROLL) w->hbar.max = 100;

  link_window(w, parent, message_only);

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent ? parent : w->owner;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  return send_creation_messages(w, cs, style);
}

BOOL DestroyWindow(HWND hwnd) {
  window_ptr w = find_window(hwnd);
  if (!w || w->destroyed) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (w->tid != this_tid()) return fail(ERROR_ACCESS_DENIED, FALSE);
  {
    user_guard g(user_lock());
    if (w->destroy_sent) return TRUE;
    w->destroying = true;
    w->destroy_sent = true;
  }
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    user_guard g(user_lock());
    for (auto& o : all_windows_locked())
      if (o->owner == hwnd && !o->destroying) owned.push_back(o->hwnd());
  }
  for (HWND o : owned) DestroyWindow(o);

  send_parent_notify(hwnd, WM_DESTROY);
  if (IsWindowVisible(hwnd) || (w->style & WS_VISIBLE))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  window_going_away(hwnd);

  // WM_DESTROY to the window, then to its descendants; WM_NCDESTROY from
  // the deepest descendants up to the window itself.
  std::vector<HWND> tree, post;
  {
    user_guard g(user_lock());
    collect_tree_locked(*w, &tree);
    collect_postorder_locked(*w, &post);
    for (HWND h : tree)
      if (auto d = find_window_locked(h)) d->destroying = true;
  }
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  for (HWND h : tree) {
    {
      user_guard g(user_lock());
      auto d = find_window_locked(h);
      // Gone already, or destroyed on its own from an ancestor's WM_DESTROY.
      if (!d || d->destroyed || d->destroy_sent) continue;
      d->destroy_sent = true;
    }
    SendMessageA(h, WM_DESTROY, 0, 0);
  }
  for (HWND h : post) {
    if (!IsWindow(h)) continue;
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    free_window(h);
  }
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  free_window(hwnd);
  return TRUE;
}
