// The date and time picker's window procedure: creation and teardown,
// window messages and the DTM_ messages, each handed to the part that
// serves it.
#include "commctrl/date_picker.h"
#include "controls/control_base.h"

namespace hb::cc::dtp {

// Routes the messages of a date and time picker window to the functions that keep its value, draw
// it and run its drop-down. The state is attached on WM_NCCREATE and detached on WM_NCDESTROY;
// messages outside that span go to DefWindowProcA. In between, dispatch sends the DTM_ range to
// dtm and handles window messages itself, with both working on the same picker_state. Its hwnd
// must be set first, because style lookups and repaints go through it.
picker_state* get(HWND hwnd) { return hwnd ? ctl::state<picker_state>(hwnd) : nullptr; }
DWORD style(const picker_state& s) { return ctl::style_of(s.hwnd); }

namespace {

using ctl::lparam_as;

void on_create(picker_state& s) {
  GetLocalTime(&s.value);
  set_format(s, nullptr);
}

void on_destroy(picker_state& s) {
  // Quietly: the parent is going too.
  HWND popup = s.calendar;
  // Cleared before the popup is destroyed, so code that runs during DestroyWindow and looks at
  // s.calendar finds no open calendar.
  s.calendar = nullptr;
  if (popup) DestroyWindow(popup);
}

LRESULT dtm(picker_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case DTM_GETSYSTEMTIME: return get_system_time(s, lparam_as<SYSTEMTIME>(lp));
    case DTM_SETSYSTEMTIME: return set_system_time(s, wp, lparam_as<const SYSTEMTIME>(lp));
    case DTM_GETRANGE: return get_range(s, lparam_as<SYSTEMTIME>(lp));
    case DTM_SETRANGE: return set_range(s, static_cast<DWORD>(wp), lparam_as<const SYSTEMTIME>(lp));
    case DTM_SETFORMATA:
      set_format(s, lparam_as<const char>(lp));
      return TRUE;
    case DTM_GETMONTHCAL: return reinterpret_cast<LRESULT>(s.calendar);
    case DTM_CLOSEMONTHCAL:
      close_up(s);
      return 0;
  }
  // Unhandled messages of the DTM_ range end here with 0 and don't reach DefWindowProcA.
  return 0;  // the wide forms and the rest: not served by this layer
}

LRESULT dispatch(picker_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = s.hwnd;
  if (msg >= DTM_FIRST && msg < DTM_FIRST + 0x40) return dtm(s, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: on_create(s); return 0;
    case WM_DESTROY: on_destroy(s); return 0;
    case WM_STYLECHANGED:
      // A style change can alter the default format, so the fields are built again, but only while
      // no format of the program's own is set.
      if (wp == static_cast<WPARAM>(GWL_STYLE) && s.format.empty()) set_format(s, nullptr);
      return 0;
    case WM_SETFONT:
      s.font = ctl::wparam_font(wp);
      if (ctl::lparam_redraw(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_GETTEXT: return ctl::answer_get_text(shown_line(s), wp, lp);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(shown_line(s).size());
    case WM_GETDLGCODE: return dlg_code(s, lparam_as<const MSG>(lp));
    case WM_SETFOCUS: on_set_focus(s); return 0;
    case WM_KILLFOCUS: on_kill_focus(s); return 0;
    case WM_KEYDOWN: on_key_down(s, wp, ctl::key_held(VK_MENU)); return 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_DOWN || wp == VK_UP) {
        on_key_down(s, wp, true);  // Alt+Down and Alt+Up: the calendar
        return 0;
      }
      // Other Alt combinations go on to DefWindowProcA, which gives them their system meaning,
      // such as opening a menu or closing the window.
      break;
    case WM_CHAR:
      // Typing is dropped while the calendar is open. The limit of 0x80 keeps the cast to char
      // from giving a negative value.
      if (!s.calendar && wp < 0x80) type_char(s, static_cast<char>(wp));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      on_button_down(s, ctl::lparam_point(lp));
      return 0;
    case WM_ENABLE:
      // A disabled picker must not leave its calendar open.
      if (!wp) close_up(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_CANCELMODE: close_up(s); return 0;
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
}  // namespace hb::cc::dtp

namespace hb::cc {

LRESULT CALLBACK date_picker_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::dtp::picker_state;
  if (msg == WM_NCCREATE) {
    ctl::attach<picker_state>(hwnd)->hwnd = hwnd;  // freed on WM_NCDESTROY
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  picker_state* s = hb::cc::dtp::get(hwnd);
  if (!s) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Frees the state, so s must not be used after this; only hwnd and the message parameters are.
    ctl::detach<picker_state>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::dtp::dispatch(*s, msg, wp, lp);
}

}  // namespace hb::cc
