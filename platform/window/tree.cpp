// The window tree: parents, owners, siblings, enumeration and search, for
// this process's windows and (top-level) those of the other processes.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "window/internal.h"
#include "window/shared_windows.h"

namespace hb::win {
namespace {

bool text_matches(LPCSTR want, const std::string& have) {
  return !want || strcasecmp(want, have.c_str()) == 0;
}

bool class_matches(LPCSTR want, const std::string& have) {
  if (!want) return true;
  if (IS_INTRESOURCE(want)) {
    user_guard g(user_lock());
    auto c = find_class_locked(want, nullptr);
    return c && strcasecmp(c->name.c_str(), have.c_str()) == 0;
  }
  return strcasecmp(want, have.c_str()) == 0;
}

std::vector<HWND> children_of(HWND parent) {
  user_guard g(user_lock());
  auto p = find_window_locked(parent);
  return p ? p->children : std::vector<HWND>{};
}

// The children of a window of this process, or of another process's
// window as the root's window table records them.
std::vector<HWND> children_anywhere(HWND parent) {
  if (find_window(parent)) return children_of(parent);
  std::vector<HWND> out;
  if (reinterpret_cast<uintptr_t>(parent) > 0xFFFFFFFFu) return out;
  for (const window_record& r : shared_child_windows(HbHwndToU32(parent))) out.push_back(HbU32ToHwnd(r.handle));
  return out;
}

bool enum_children(HWND parent, WNDENUMPROC fn, LPARAM param) {
  for (HWND c : children_anywhere(parent)) {
    if (!IsWindow(c)) continue;
    if (!fn(c, param)) return false;
    if (!enum_children(c, fn, param)) return false;
  }
  return true;
}

}  // namespace

HWND desktop_window() { return HbU32ToHwnd(kDesktopHandle); }

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (hwnd == desktop_window()) return TRUE;
  if (auto w = find_window(hwnd)) return w->destroyed ? FALSE : TRUE;
  if (reinterpret_cast<uintptr_t>(hwnd) > 0xFFFFFFFFu) return FALSE;
  return shared_window_get(HbHwndToU32(hwnd), nullptr) ? TRUE : FALSE;
}

HWND GetDesktopWindow(void) { return desktop_window(); }

HWND GetParent(HWND hwnd) {
  if (auto w = find_window(hwnd)) {
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
  }
  window_record r;
  if (!shared_window_get(HbHwndToU32(hwnd), &r)) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (r.parent && r.parent != kParentMessageOnly) return HbU32ToHwnd(r.parent);
  return (r.style & WS_POPUP) ? HbU32ToHwnd(r.owner) : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = find_window(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : desktop_window();
    case GA_ROOT: {
      user_guard g(user_lock());
      return toplevel_of_locked(hwnd);
    }
    case GA_ROOTOWNER: {
      HWND h;
      {
        user_guard g(user_lock());
        h = toplevel_of_locked(hwnd);
      }
      for (;;) {
        auto t = find_window(h);
        if (!t || !t->owner) return h;
        h = t->owner;
      }
    }
  }
  return nullptr;
}

HWND SetParent(HWND hwnd, HWND new_parent) {
  auto w = find_window(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  if (new_parent == desktop_window()) new_parent = nullptr;
  HWND old;
  {
    user_guard g(user_lock());
    if (new_parent) {
      auto p = find_window_locked(new_parent);
      if (!p) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
      for (auto a = p; a; a = a->parent ? find_window_locked(a->parent) : nullptr)
        if (a->hwnd() == hwnd) return fail(ERROR_INVALID_PARAMETER, nullptr);  // a cycle
    }
    old = w->parent;
    if (old) {
      if (auto p = find_window_locked(old)) std::erase(p->children, hwnd);
    } else {
      std::erase(toplevel_order_locked(), hwnd);
    }
    w->parent = new_parent;
    if (new_parent) {
      auto p = find_window_locked(new_parent);
      p->children.insert(p->children.begin(), hwnd);
    } else {
      toplevel_order_locked().insert(toplevel_order_locked().begin(), hwnd);
    }
    shared_window_set_tree(w->handle, HbHwndToU32(new_parent), HbHwndToU32(w->owner),
                           static_cast<int32_t>(new_parent ? w->id : 0));
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return old ? old : desktop_window();
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto w = find_window(hwnd);
  if (!w) {
    if (hwnd == desktop_window() && cmd == GW_CHILD) {
      auto all = shared_toplevel_windows();
      return all.empty() ? nullptr : HbU32ToHwnd(all.front().handle);
    }
    return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  }
  user_guard g(user_lock());
  switch (cmd) {
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER:
      return w->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      std::vector<HWND> list;
      if (w->parent) {
        if (auto p = find_window_locked(w->parent)) list = p->children;
      } else {
        for (auto& r : shared_toplevel_windows(w->message_only)) list.push_back(HbU32ToHwnd(r.handle));
      }
      if (list.empty()) return nullptr;
      if (cmd == GW_HWNDFIRST) return list.front();
      if (cmd == GW_HWNDLAST) return list.back();
      auto it = std::find(list.begin(), list.end(), hwnd);
      if (it == list.end()) return nullptr;
      if (cmd == GW_HWNDNEXT) return it + 1 == list.end() ? nullptr : *(it + 1);
      return it == list.begin() ? nullptr : *(it - 1);
    }
    case GW_ENABLEDPOPUP:
      return nullptr;
  }
  return fail(ERROR_INVALID_PARAMETER, nullptr);
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : desktop_window(), GW_CHILD); }

BOOL IsChild(HWND parent, HWND hwnd) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = find_window_locked(w->parent);
  }
  return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  user_guard g(user_lock());
  const window* d = window_of_locked(dialog);
  if (!d) return fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  for (HWND c : d->children) {
    const window* w = window_of_locked(c);
    if (w && static_cast<int>(w->id) == id) return c;
  }
  return fail(1421, nullptr);  // ERROR_CONTROL_ID_NOT_FOUND
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = find_window(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  if (!parent || parent == desktop_window()) return EnumWindows(fn, param);
  enum_children(parent, fn, param);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  for (auto& r : shared_toplevel_windows()) {
    if (!IsWindow(HbU32ToHwnd(r.handle))) continue;
    if (!fn(HbU32ToHwnd(r.handle), param)) return TRUE;
  }
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  bool any = false;
  for (auto& r : shared_toplevel_windows()) {
    if (r.tid != static_cast<int32_t>(thread_id)) continue;
    any = true;
    if (!fn(HbU32ToHwnd(r.handle), param)) break;
  }
  return any ? TRUE : FALSE;
}

HWND FindWindowExA(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR window_name) {
  bool past = child_after == nullptr;
  if (parent && parent != desktop_window() && parent != HWND_MESSAGE) {
    for (HWND c : children_of(parent)) {
      if (!past) {
        past = c == child_after;
        continue;
      }
      auto w = find_window(c);
      if (!w) continue;
      if (class_matches(class_name, w->cls->name) && text_matches(window_name, w->text)) return c;
    }
    return nullptr;
  }
  for (auto& r : shared_toplevel_windows(parent == HWND_MESSAGE)) {
    if (!past) {
      past = HbU32ToHwnd(r.handle) == child_after;
      continue;
    }
    if (class_matches(class_name, r.class_name) && text_matches(window_name, r.text)) return HbU32ToHwnd(r.handle);
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR class_name, LPCSTR window_name) {
  return FindWindowExA(nullptr, nullptr, class_name, window_name);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  if (auto w = find_window(hwnd)) {
    if (process_id) *process_id = static_cast<DWORD>(this_pid());
    return static_cast<DWORD>(w->tid);
  }
  window_record r;
  if (!shared_window_get(HbHwndToU32(hwnd), &r)) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (process_id) *process_id = static_cast<DWORD>(r.pid);
  return static_cast<DWORD>(r.tid);
}

BOOL IsWindowEnabled(HWND hwnd) {
  if (auto w = find_window(hwnd)) return (w->style & WS_DISABLED) ? FALSE : TRUE;
  window_record r;
  if (!shared_window_get(HbHwndToU32(hwnd), &r)) return FALSE;
  return (r.style & WS_DISABLED) ? FALSE : TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = find_window(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  bool was_disabled;
  {
    user_guard g(user_lock());
    was_disabled = (w->style & WS_DISABLED) != 0;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    shared_window_set_style(w->handle, w->style, w->ex_style);
  }
  if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
  if (!enable) {
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}
