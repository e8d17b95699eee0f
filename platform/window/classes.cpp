// Window classes of this process: local classes belong to a module
// instance, global classes (CS_GLOBALCLASS) serve every module.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "window/internal.h"
#include "window/shared_windows.h"

namespace hb::win {
namespace {

// Keeps the window classes of the process in one list and answers registration, lookup and
// class-data calls from it. Registration checks the caller's description, copies it into a shared
// wnd_class and returns the atom given to it; windows then hold that same object, so a change made
// through one window's class shows in its siblings too. The list is read and changed under
// user_lock: the exported functions take it, while find_class_locked expects its caller to hold it
// already.
struct class_table {
  std::vector<std::shared_ptr<wnd_class>> classes;
  ATOM next_atom = 0xC000;
};
// Allocated on first use and never deleted, so code that still runs while the process exits does
// not meet a destroyed table.
class_table& classes() {
  static auto* t = new class_table;
  return *t;
}

// A pointer value that fits in 16 bits is an atom, such as 0xC001, and must be compared as a
// number, not read as text. Text compares without regard to case, so "Edit" finds "EDIT".
bool name_matches(const wnd_class& c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return strcasecmp(c.name.c_str(), name) == 0;
}

ATOM register_class(const WNDCLASSEXA& wc) {
  // The extra sizes are signed; a negative one would turn into a huge count when cast to size_t
  // for the byte arrays. 40000 itself is still accepted.
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  // An atom in place of the name holds no text to copy into the class, so registration needs a
  // real string.
  if (IS_INTRESOURCE(wc.lpszClassName)) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  // Held from the duplicate check through push_back; otherwise two threads could both find the
  // name free and both add it.
  user_guard g(user_lock());
  bool global = (wc.style & CS_GLOBALCLASS) != 0;
  for (auto& c : classes().classes) {
    bool c_global = (c->style & CS_GLOBALCLASS) != 0;
    // Two local classes may share a name when their instances differ. A global class clashes with
    // that name in any instance, whichever of the two came first.
    if (name_matches(*c, wc.lpszClassName) && (global || c_global || c->instance == wc.hInstance)) {
      return fail(ERROR_CLASS_ALREADY_EXISTS, 0);
    }
  }
  auto c = std::make_shared<wnd_class>();
  c->name = wc.lpszClassName;
  c->atom = classes().next_atom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->cls_extra = wc.cbClsExtra;
  c->wnd_extra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // Menu name text is copied, since the caller's string may go after the call. menu_name then
  // points into menu_name_text of the same object, so changing that string later would leave the
  // pointer stale. An integer resource id is kept as it is.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    c->menu_name_text = wc.lpszMenuName;
    c->menu_name = c->menu_name_text.c_str();
  } else {
    c->menu_name = wc.lpszMenuName;
  }
  // Class bytes start as zero, and this length is the bound that the GetClassLong and SetClassLong
  // calls check offsets against.
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  classes().classes.push_back(c);
  return c->atom;
}

// The two name pointers lead into the class object itself, so they hold only as long as the class
// does. cbSize is left as the caller set it.
void fill_info(const wnd_class& c, WNDCLASSEXA* wc) {
  wc->style = c.style;
  wc->lpfnWndProc = c.proc;
  wc->cbClsExtra = c.cls_extra;
  wc->cbWndExtra = c.wnd_extra;
  wc->hInstance = c.instance;
  wc->hIcon = c.icon;
  wc->hIconSm = c.icon_small;
  wc->hCursor = c.cursor;
  wc->hbrBackground = c.background;
  wc->lpszMenuName = c.menu_name;
  wc->lpszClassName = c.name.c_str();
}

}  // namespace

// Local class of the instance first, then a global class; then, as the
// older platform did, any class of that name (modules here often pass
// another module's instance).
std::shared_ptr<wnd_class> find_class_locked(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  std::shared_ptr<wnd_class> global, any;
  for (auto& c : classes().classes) {
    if (!name_matches(*c, name)) continue;
    // A global class is only remembered here, because a local class of the instance may still
    // follow in the list and must win. Among several candidates of the same rank the earliest
    // registered is taken.
    if (c->style & CS_GLOBALCLASS) {
      if (!global) global = c;
    } else if (c->instance == instance) {
      return c;
    }
    if (!any) any = c;
  }
  return global ? global : any;
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return fail(ERROR_INVALID_PARAMETER, ATOM(0));
  // Zeroed first, so hIconSm, which WNDCLASSA lacks, reaches register_class as null.
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return register_class(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) return fail(ERROR_INVALID_PARAMETER, ATOM(0));
  return register_class(*wc);
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance) {
  user_guard g(user_lock());
  auto& list = classes().classes;
  for (auto it = list.begin(); it != list.end(); ++it) {
    auto& c = **it;
    if (!name_matches(c, class_name)) continue;
    // Stricter than find_class_locked: a local class of another instance is passed over, not taken
    // as a fallback. A global class matches with any instance.
    if (!(c.style & CS_GLOBALCLASS) && c.instance != instance) continue;
    // CreateWindowExA raises this count under the same lock as its lookup, and free_window lowers
    // it, so a class cannot leave the list between being found and being counted.
    if (c.windows > 0) return fail(ERROR_CLASS_HAS_WINDOWS, FALSE);
    list.erase(it);
    return TRUE;
  }
  return fail(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR class_name, LPWNDCLASSEXA wc) {
  if (!wc) return fail(ERROR_INVALID_PARAMETER, FALSE);
  user_guard g(user_lock());
  auto c = find_class_locked(class_name, instance);
  if (!c) return fail(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
  fill_info(*c, wc);
  // Success returns the atom, for example 0xC000, so callers must test for nonzero and not compare
  // with TRUE.
  return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR class_name, LPWNDCLASSA wc) {
  if (!wc) return fail(ERROR_INVALID_PARAMETER, FALSE);
  WNDCLASSEXA ex{};
  // On failure the caller's structure stays untouched.
  BOOL r = GetClassInfoExA(instance, class_name, &ex);
  if (!r) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return r;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  auto& c = *w->cls;
  if (index >= 0) {
    // The whole value must fit: with 16 class bytes and an 8-byte ULONG_PTR, index 8 passes (8 + 8
    // = 16) and index 9 fails. The memcpy allows offsets that are not aligned.
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c.extra.size())
      return fail(ERROR_INVALID_INDEX, 0);
    ULONG_PTR v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menu_name);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.icon_small);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wnd_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.cls_extra);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
  }
  return fail(ERROR_INVALID_INDEX, 0);
}

DWORD GetClassLongA(HWND hwnd, int index) {
  // Class bytes are read here as four bytes, not through the pointer-sized call: with 4 class
  // bytes, index 0 is valid for a DWORD but too short for an 8-byte value.
  if (index >= 0) {
    user_guard g(user_lock());
    auto w = find_window_locked(hwnd);
    if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    auto& c = *w->cls;
    if (static_cast<size_t>(index) + sizeof(DWORD) > c.extra.size())
      return fail(ERROR_INVALID_INDEX, 0);
    DWORD v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

// Returns the previous value, so a 0 may be either an old value of zero or a failure. A new
// procedure reaches only windows created later, because CreateWindowExA copies proc into each
// window.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  user_guard g(user_lock());
  auto w = find_window_locked(hwnd);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  auto& c = *w->cls;
  ULONG_PTR old = 0;
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > c.extra.size())
      return fail(ERROR_INVALID_INDEX, 0);
    std::memcpy(&old, c.extra.data() + index, sizeof old);
    std::memcpy(c.extra.data() + index, &value, sizeof value);
    return old;
  }
  // Fields without a case, such as the atom, the instance and the extra sizes, cannot be changed.
  // The style can, and find_class_locked reads its CS_GLOBALCLASS bit.
  switch (index) {
    case GCLP_HBRBACKGROUND:
      old = reinterpret_cast<ULONG_PTR>(c.background);
      c.background = reinterpret_cast<HBRUSH>(value);
      return old;
    case GCLP_HCURSOR:
      old = reinterpret_cast<ULONG_PTR>(c.cursor);
      c.cursor = reinterpret_cast<HCURSOR>(value);
      return old;
    case GCLP_HICON:
      old = reinterpret_cast<ULONG_PTR>(c.icon);
      c.icon = reinterpret_cast<HICON>(value);
      return old;
    case GCLP_HICONSM:
      old = reinterpret_cast<ULONG_PTR>(c.icon_small);
      c.icon_small = reinterpret_cast<HICON>(value);
      return old;
    case GCLP_WNDPROC:
      old = reinterpret_cast<ULONG_PTR>(c.proc);
      c.proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GCL_STYLE:
      old = c.style;
      c.style = static_cast<UINT>(value);
      return old;
  }
  return fail(ERROR_INVALID_INDEX, 0);
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return fail(ERROR_INVALID_PARAMETER, 0);
  std::string name;
  // Windows of this process answer from their class; a handle unknown here is looked up in the
  // shared table, which carries the class names of other processes' windows.
  if (auto w = find_window(hwnd)) {
    name = w->cls->name;
  } else {
    window_record r;
    if (!shared_window_get(HbHwndToU32(hwnd), &r)) return fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    name = r.class_name;
  }
  // One byte is kept for the terminator: "Button" into a buffer of 5 gives "Butt" and returns 4.
  int n = static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, name.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}
