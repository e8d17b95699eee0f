// TrackPopupMenu(Ex) as a menu loop of its own (or answered by a test's
// script), EndMenu, where items are on the screen, and the test helper
// that opens a pop-up of the menu bar.
#include <mutex>

#include <hb_testing.h>

#include "core/last_error.h"
#include "menu/menu_loop.h"

namespace {

struct popup_handler {
  std::mutex lock;
  HB_TRACKPOPUPPROC proc = nullptr;
  LPVOID context = nullptr;
};

popup_handler& handler() {
  static popup_handler* h = new popup_handler;
  return *h;
}

// An enabled command item of the pop-up or of a menu it opens.
bool enabled_command(HMENU menu, UINT id) {
  hb::menu::menu_table& t = hb::menu::menu_table::get();
  std::lock_guard g(t.lock());
  auto r = t.locate(menu, id, false);
  if (!r) return false;
  const hb::menu::menu_item& it = r->item();
  return !it.submenu && !(it.type & MFT_SEPARATOR) && !(it.state & (MF_GRAYED | MF_DISABLED));
}

// The test's script chooses without a loop: the owner prepares the pop-up
// as it would before it shows.
UINT scripted_choice(HB_TRACKPOPUPPROC proc, LPVOID context, HMENU menu, UINT flags, int x, int y,
                     HWND owner) {
  if (!(flags & TPM_NONOTIFY))
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  UINT command = proc(menu, flags, x, y, owner, context);
  return command && enabled_command(menu, command) ? command : 0;
}

UINT tracked_choice(HMENU menu, UINT flags, int x, int y, HWND owner) {
  hb::menu::menu_loop loop;
  loop.owner = owner;
  loop.kind = hb::menu::loop_kind::popup;
  loop.flags = flags;
  loop.notify = !(flags & TPM_NONOTIFY);
  loop.levels.push_back(hb::menu::menu_level{menu});
  hb::menu::loop_start start;
  start.mouse = true;
  start.at = POINT{x, y};
  hb::menu::run_loop(loop, start);
  return loop.chosen;
}

}  // namespace

void HbSetTrackPopupMenuHandler(HB_TRACKPOPUPPROC proc, LPVOID context) {
  popup_handler& h = handler();
  std::lock_guard g(h.lock);
  h.proc = proc;
  h.context = context;
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
  if (!IsMenu(hMenu)) return hb::fail(ERROR_INVALID_MENU_HANDLE, FALSE);
  if (!IsWindow(hwnd)) return hb::fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  HB_TRACKPOPUPPROC proc;
  LPVOID context;
  {
    popup_handler& h = handler();
    std::lock_guard g(h.lock);
    proc = h.proc;
    context = h.context;
  }
  UINT command;
  if (proc) {
    command = scripted_choice(proc, context, hMenu, uFlags, x, y, hwnd);
  } else {
    // One menu loop at a time on a thread.
    if (hb::menu::active_loop()) return hb::fail(ERROR_POPUP_ALREADY_ACTIVE, FALSE);
    command = tracked_choice(hMenu, uFlags, x, y, hwnd);
  }
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                           const RECT* prcRect) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL WINAPI EndMenu(void) {
  hb::menu::menu_loop* loop = hb::menu::active_loop();
  if (!loop) return FALSE;
  hb::menu::finish(*loop, 0);
  PostMessageA(loop->owner, WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}

BOOL WINAPI GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
  if (!lprcItem) return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
  // An open menu of this thread's loop.
  if (hb::menu::menu_loop* loop = hb::menu::active_loop()) {
    for (const hb::menu::menu_level& l : loop->levels) {
      if (l.menu != hMenu || uItem >= l.rects.size()) continue;
      *lprcItem = l.rects[uItem];
      return TRUE;
    }
  }
  // A title of the window's menu bar.
  RECT bar, w;
  if (!hWnd || GetMenu(hWnd) != hMenu || !hb::menu::bar_rect(hWnd, &bar)) return FALSE;
  std::vector<RECT> titles = hb::menu::measure_bar(hWnd, hb::menu::items_of(hMenu), bar);
  if (uItem >= titles.size()) return FALSE;
  GetWindowRect(hWnd, &w);
  *lprcItem = titles[uItem];
  OffsetRect(lprcItem, w.left, w.top);
  return TRUE;
}

BOOL HbOpenMenuBarPopup(HWND hwnd, int index) {
  RECT r;
  if (index < 0 || !GetMenuItemRect(hwnd, GetMenu(hwnd), static_cast<UINT>(index), &r))
    return FALSE;
  HbInputClick(VK_LBUTTON, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return TRUE;
}
