// Window words (GetWindowLongPtrA/SetWindowLongPtrA), properties and texts.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "window/internal.h"
#include "window/shared_windows.h"

namespace hb::win {
namespace {

std::string prop_key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string k(name);
  for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// Reads or writes size bytes of a window's extra bytes; false on a bad index.
bool extra_bytes(window& w, int index, void* io, size_t size, bool write) {
  if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) return false;
  if (write) std::memcpy(w.extra.data() + index, io, size);
  else std::memcpy(io, w.extra.data() + index, size);
  return true;
}

LONG_PTR set_style(HWND hwnd, int index, LONG_PTR value) {
  auto w = find_window(hwnd);
  STYLESTRUCT ss{};
  {
    user_guard g(user_lock());
    ss.styleOld = index == GWL_STYLE ? w->style : w->ex_style;
  }
  ss.styleNew = static_cast<DWORD>(value);
  SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  {
    user_guard g(user_lock());
    if (index == GWL_STYLE) w->style = ss.styleNew;
    else w->ex_style = ss.styleNew;
    shared_window_set_style(w->handle, w->style, w->ex_style);
  }
  SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  return static_cast<LONG_PTR>(ss.styleOld);
}

}  // namespace

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  user_guard g(user_lock());
  window* w = window_of_locked(hwnd);
  if (!w) {
    window_record r;
    if (shared_window_get(HbHwndToU32(hwnd), &r)) {
      if (index == GWL_STYLE) return static_cast<LONG_PTR>(r.style);
      if (index == GWL_EXSTYLE) return static_cast<LONG_PTR>(r.ex_style);
      if (index == GWLP_ID) return r.id;
      return fail(ERROR_ACCESS_DENIED, 0);
    }
    return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  }
  if (index >= 0) {
    LONG_PTR v = 0;
    if (!extra_bytes(*w, index, &v, sizeof v, false)) return fail(ERROR_INVALID_INDEX, 0);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    case GWLP_ID: return w->id;
  }
  return fail(ERROR_INVALID_INDEX, 0);
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = find_window(hwnd);
  if (!w) {
    if (IsWindow(hwnd)) return fail(ERROR_ACCESS_DENIED, 0);
    return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE) return set_style(hwnd, index, value);
  if (index == GWLP_ID && !(w->style & WS_CHILD)) {
    // A top-level window keeps its menu here: the frame follows the menu bar.
    LONG_PTR old;
    {
      user_guard g(user_lock());
      old = w->id;
      w->id = value;
    }
    if ((old != 0) != (value != 0))
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return old;
  }
  user_guard g(user_lock());
  LONG_PTR old = 0;
  if (index >= 0) {
    if (!extra_bytes(*w, index, &old, sizeof old, false)) return fail(ERROR_INVALID_INDEX, 0);
    extra_bytes(*w, index, &value, sizeof value, true);
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      if (w->style & WS_CHILD) return fail(ERROR_INVALID_PARAMETER, 0);
      old = reinterpret_cast<LONG_PTR>(w->owner);
      w->owner = reinterpret_cast<HWND>(value);
      shared_window_set_tree(w->handle, 0, HbHwndToU32(w->owner), 0);
      return old;
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      if (w->style & WS_CHILD)
        shared_window_set_tree(w->handle, HbHwndToU32(w->parent), HbHwndToU32(w->owner), static_cast<int32_t>(value));
      return old;
  }
  return fail(ERROR_INVALID_INDEX, 0);
}

LONG GetWindowLongA(HWND hwnd, int index) {
  if (index >= 0) {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    LONG v = 0;
    if (!extra_bytes(*w, index, &v, sizeof v, false)) return fail(ERROR_INVALID_INDEX, 0);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index >= 0) {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    LONG old = 0;
    if (!extra_bytes(*w, index, &old, sizeof old, false)) return fail(ERROR_INVALID_INDEX, 0);
    extra_bytes(*w, index, &value, sizeof value, true);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  if (!name) return fail(ERROR_INVALID_PARAMETER, FALSE);
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  w->props[prop_key(name)] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(prop_key(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(prop_key(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto w = find_window(hwnd);
  if (w && w->tid == this_tid()) {
    buffer[0] = 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  }
  std::string text;
  if (w) {
    user_guard g(user_lock());
    text = w->text;
  } else {
    window_record r;
    if (!shared_window_get(HbHwndToU32(hwnd), &r)) {
      buffer[0] = 0;
      return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    }
    text = r.text;
  }
  int n = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

int GetWindowTextLengthA(HWND hwnd) {
  auto w = find_window(hwnd);
  if (w && w->tid == this_tid()) return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
  if (w) {
    user_guard g(user_lock());
    return static_cast<int>(w->text.size());
  }
  window_record r;
  if (!shared_window_get(HbHwndToU32(hwnd), &r)) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  return static_cast<int>(r.text.size());
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!find_window(hwnd)) {
    if (IsWindow(hwnd)) return fail(ERROR_ACCESS_DENIED, FALSE);
    return fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  }
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}
