// The thread's handle maps and its message hook.
#include "handle_maps.h"

#include <hb_platform_ext.h>

#include <unordered_map>

#include "modal_filter.h"

namespace hb::mfc {
namespace {

// Maps platform handles to wrapper objects, separately for each thread. Permanent windows are
// registered and removed explicitly, while temporary wrappers are made on the first lookup of a
// handle and shared by later lookups until they are swept. The message hook does the sweeping, so
// adding to a map installs it first. The hook also passes input to the filter for the platform's
// modal dialogs.
template <class HANDLE_T, class OBJECT>
using handle_map = std::unordered_map<HANDLE_T, OBJECT*>;

// Owns the temporary objects and the hook; the windows map only refers to its objects and does not
// delete them.
struct thread_maps {
  handle_map<HWND, CWnd> windows;
  handle_map<HWND, CWnd> temp_windows;
  handle_map<HMENU, CMenu> temp_menus;
  handle_map<HDC, CDC> temp_dcs;
  handle_map<HIMAGELIST, CImageList> temp_image_lists;
  handle_map<HGDIOBJ, CGdiObject> temp_gdi_objects;
  HHOOK hook = nullptr;

  thread_maps() = default;
  thread_maps(const thread_maps&) = delete;
  thread_maps& operator=(const thread_maps&) = delete;
  ~thread_maps() {
    free_all();
    if (hook) UnhookWindowsHookEx(hook);
  }

  // A temporary object is let go of its handle before it is deleted, so
  // that its destructor leaves the handle alone.
  void free_all() {
    for (auto& [h, w] : temp_windows) w->m_hWnd = nullptr, delete w;
    for (auto& [h, m] : temp_menus) m->m_hMenu = nullptr, delete m;
    for (auto& [h, d] : temp_dcs) d->m_hDC = nullptr, delete d;
    for (auto& [h, l] : temp_image_lists) l->m_hImageList = nullptr, delete l;
    for (auto& [h, g] : temp_gdi_objects) g->m_hObject = nullptr, delete g;
    temp_windows.clear();
    temp_menus.clear();
    temp_dcs.clear();
    temp_image_lists.clear();
    temp_gdi_objects.clear();
  }

  size_t temporaries() const {
    return temp_windows.size() + temp_menus.size() + temp_dcs.size() + temp_image_lists.size() +
           temp_gdi_objects.size();
  }
};

thread_maps& maps() {
  thread_local thread_maps m;
  return m;
}

bool is_input_message(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

LRESULT CALLBACK get_message_hook(int code, WPARAM wparam, LPARAM lparam) {
  // Messages only peeked at are skipped, since they come by again when removed.
  if (code == HC_ACTION && wparam == PM_REMOVE) {
    thread_state& t = this_thread();
    // While frames are counted, callers may still hold temporary pointers, so the sweep waits.
    if (t.frames == 0) maps().free_all();
    auto* msg = reinterpret_cast<MSG*>(lparam);
    if (!t.own_modal_loop && is_input_message(msg->message))
      if (HWND dialog = HbActiveModalDialog()) filter_in_platform_modal_loop(msg, dialog);
  }
  return CallNextHookEx(maps().hook, code, wparam, lparam);
}

template <class HANDLE_T, class OBJECT, class MAKE>
OBJECT* temporary(handle_map<HANDLE_T, OBJECT>& map, HANDLE_T handle, MAKE make) {
  if (!handle) return nullptr;
  auto it = map.find(handle);
  if (it != map.end()) return it->second;
  // The hook must exist before the first temporary does, as it is what frees them while the thread
  // pumps messages.
  ensure_thread_hook();
  OBJECT* object = make();
  map.emplace(handle, object);
  return object;
}

}  // namespace

CWnd* permanent_window(thread_state& t, HWND hwnd) {
  // A null found_hwnd marks the one-entry cache as empty, so a null handle must not match it.
  if (hwnd == t.found_hwnd && hwnd) return t.found_wnd;
  auto& windows = maps().windows;
  auto it = windows.find(hwnd);
  CWnd* wnd = it == windows.end() ? nullptr : it->second;
  t.found_hwnd = hwnd;
  // A miss is remembered too, which is why adding a window has to reset the cache.
  t.found_wnd = wnd;
  return wnd;
}

CWnd* permanent_window(HWND hwnd) { return permanent_window(this_thread(), hwnd); }

void add_permanent_window(HWND hwnd, CWnd* wnd) {
  ensure_thread_hook();
  thread_maps& m = maps();
  m.windows[hwnd] = wnd;
  this_thread().found_hwnd = nullptr;
  // A temporary object of the handle is no longer handed out.
  auto it = m.temp_windows.find(hwnd);
  // Pointers to the temporary object obtained earlier are invalid from here on; its handle is
  // cleared so that the destructor leaves the window alone.
  if (it != m.temp_windows.end()) {
    it->second->m_hWnd = nullptr;
    delete it->second;
    m.temp_windows.erase(it);
  }
}

void remove_permanent_window(HWND hwnd) {
  maps().windows.erase(hwnd);
  // The platform may reuse the handle value for a new window, which must not be answered with the
  // old object.
  this_thread().found_hwnd = nullptr;
}

CWnd* temporary_window(HWND hwnd) {
  return temporary_window(hwnd, []() { return new CWnd; });
}

CWnd* temporary_window(HWND hwnd, CWnd* (*make)()) {
  return temporary(maps().temp_windows, hwnd, [hwnd, make] {
    CWnd* w = make();
    w->m_hWnd = hwnd;
    return w;
  });
}

CMenu* temporary_menu(HMENU menu) {
  return temporary(maps().temp_menus, menu, [menu] {
    auto* m = new CMenu;
    m->m_hMenu = menu;
    return m;
  });
}

CDC* temporary_dc(HDC dc) {
  return temporary(maps().temp_dcs, dc, [dc] {
    auto* d = new CDC;
    d->m_hDC = dc;
    return d;
  });
}

CImageList* temporary_image_list(HIMAGELIST list) {
  return temporary(maps().temp_image_lists, list, [list] {
    auto* l = new CImageList;
    l->m_hImageList = list;
    return l;
  });
}

CGdiObject* temporary_gdi_object(HGDIOBJ object, CGdiObject* (*make)()) {
  return temporary(maps().temp_gdi_objects, object, [object, make] {
    CGdiObject* g = make();
    g->m_hObject = object;
    return g;
  });
}

// Invalidates the pointers that the temporary lookups returned on this thread.
void free_temporaries() { maps().free_all(); }

void ensure_thread_hook() {
  thread_maps& m = maps();
  // A failed installation leaves the hook null, so the next call tries again.
  if (!m.hook) m.hook = SetWindowsHookExA(WH_GETMESSAGE, get_message_hook, nullptr, GetCurrentThreadId());
}

}  // namespace hb::mfc

// Counts the calling thread's temporaries only; permanent windows are left out.
int AFXAPI HbMfcTemporaryObjectCount() {
  return static_cast<int>(hb::mfc::maps().temporaries());
}
