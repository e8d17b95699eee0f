// TrackPopupMenu(Ex), answered headless by the test script's handler.
#include <mutex>

#include <hb_testing.h>

#include "menu/menu_model.h"
#include "win/kernel.h"

namespace {

struct Handler {
  std::mutex lock;
  HB_TRACKPOPUPPROC proc = nullptr;
  LPVOID context = nullptr;
};

Handler& handler() {
  static Handler* h = new Handler;
  return *h;
}

// An enabled command item of the pop-up or of a menu it opens.
bool enabled_command(HMENU menu, UINT id) {
  hb::res::MenuTable& t = hb::res::MenuTable::get();
  std::lock_guard g(t.lock());
  auto r = t.locate(menu, id, false);
  if (!r) return false;
  const hb::res::MenuItem& it = r->item();
  return !it.submenu && !(it.type & MFT_SEPARATOR) && !(it.state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

void HbSetTrackPopupMenuHandler(HB_TRACKPOPUPPROC proc, LPVOID context) {
  Handler& h = handler();
  std::lock_guard g(h.lock);
  h.proc = proc;
  h.context = context;
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The owner prepares the pop-up before it shows, as it would on screen.
  if (!(uFlags & TPM_NONOTIFY)) SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
  HB_TRACKPOPUPPROC proc;
  LPVOID context;
  {
    Handler& h = handler();
    std::lock_guard g(h.lock);
    proc = h.proc;
    context = h.context;
  }
  UINT command = proc ? proc(hMenu, uFlags, x, y, hwnd, context) : 0;
  if (command && !enabled_command(hMenu, command)) command = 0;
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
