// The tab control's window procedure: creation and teardown, window
// messages and the TCM_ messages, each handed to the part that serves it.
#include "commctrl/tabctrl.h"
#include "controls/control_base.h"

namespace hb::cc::tab {

// Takes the tab control's messages from window creation to destruction. They enter at
// tabctrl_proc, which attaches a state to the window on WM_NCCREATE, finds it again for later
// messages and passes it to dispatch. That sends the TCM_ range on to tcm and answers the rest or
// leaves them to DefWindowProcA.
tab_state* get(HWND hwnd) { return hwnd ? ctl::state<tab_state>(hwnd) : nullptr; }
DWORD style(const tab_state& s) { return ctl::style_of(s.hwnd); }

namespace {

using ctl::lparam_as;
using ctl::wparam_int;

LRESULT tcm(tab_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s.items.size());
    case TCM_GETITEMA: return get_item(s, wparam_int(wp), lparam_as<TCITEMA>(lp));
    case TCM_INSERTITEMA: return insert_item(s, wparam_int(wp), lparam_as<const TCITEMA>(lp));
    case TCM_GETITEMRECT: return item_rect(s, wparam_int(wp), lparam_as<RECT>(lp));
    case TCM_GETCURSEL: return s.current;
    case TCM_SETCURSEL: return set_cur_sel(s, wparam_int(wp));
    case TCM_ADJUSTRECT: adjust_rect(s, wp != 0, lparam_as<RECT>(lp)); return 0;
  }
  return 0;  // the wide forms and the rest: not served by this layer
}

LRESULT dispatch(tab_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = s.hwnd;
  // Messages from TCM_FIRST to TCM_FIRST + 0xFF end here: one that tcm does not know gets 0 and
  // does not reach DefWindowProcA.
  if (msg >= TCM_FIRST && msg < TCM_FIRST + 0x100) return tcm(s, msg, wp, lp);
  switch (msg) {
    case WM_SETFONT:
      s.font = ctl::wparam_font(wp);
      if (ctl::lparam_redraw(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click, and it must choose a tab too.
    case WM_LBUTTONDBLCLK:
      on_button_down(s, ctl::lparam_point(lp));
      return 0;
    case WM_KEYDOWN:
      on_key_down(s, wp);
      return 0;
    // Without this a dialog would take Left and Right to move the focus, and on_key_down would not
    // see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_ERASEBKGND:
    case WM_PAINT: return ctl::paint_message(hwnd, msg, paint);
    case WM_PRINTCLIENT:
      paint(hwnd, reinterpret_cast<HDC>(wp));
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::tab

namespace hb::cc {

LRESULT CALLBACK tabctrl_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::tab::tab_state;
  if (msg == WM_NCCREATE) {
    ctl::attach<tab_state>(hwnd)->hwnd = hwnd;  // freed on WM_NCDESTROY
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  tab_state* s = hb::cc::tab::get(hwnd);
  // Messages can arrive before WM_NCCREATE, when there is no state yet.
  if (!s) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The state is gone after this, so just the window handle is used below.
    ctl::detach<tab_state>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::tab::dispatch(*s, msg, wp, lp);
}

}  // namespace hb::cc
