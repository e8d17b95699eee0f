// The date and time picker's input: Left and Right move between fields,
// digits fill the selected one and Up and Down step it, F4 and Alt+Down open
// the month calendar (Esc and Return close it), and the mouse picks a field,
// the drop-down button or an arrow of DTS_UPDOWN.
#include "commctrl/date_picker.h"

namespace hb::cc::dtp {
namespace {

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

LRESULT dlg_code(const picker_state& s, const MSG* m) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While the calendar is open, Esc and Return close it instead of the dialog.
  if (s.calendar && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
    code |= DLGC_WANTMESSAGE;
  return code;
}

void on_key_down(picker_state& s, WPARAM key, bool alt) {
  if (s.calendar) {
    if (key == VK_ESCAPE || key == VK_RETURN || key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN))) close_up(s);
    return;
  }
  if (has_calendar(s) && (key == VK_F4 || (alt && key == VK_DOWN))) {
    drop_down(s);
    return;
  }
  if (alt) return;
  switch (key) {
    case VK_LEFT: move_selection(s, -1); break;
    case VK_RIGHT: move_selection(s, 1); break;
    case VK_UP: step_field(s, 1); break;
    case VK_DOWN: step_field(s, -1); break;
  }
}

void on_button_down(picker_state& s, POINT p) {
  if (GetFocus() != s.hwnd) SetFocus(s.hwnd);
  layout l = layout_of(s);
  if (inside(l.button, p)) {
    if (has_calendar(s)) {
      if (s.calendar) close_up(s);
      else drop_down(s);
    } else {
      step_field(s, p.y < (l.button.top + l.button.bottom) / 2 ? 1 : -1);
    }
    return;
  }
  select_field(s, hit_field(s, p));
}

void on_set_focus(picker_state& s) { InvalidateRect(s.hwnd, nullptr, TRUE); }

void on_kill_focus(picker_state& s) {
  close_up(s);
  s.typed.clear();
  InvalidateRect(s.hwnd, nullptr, TRUE);
  NMHDR nm{};
  cc::notify(s.hwnd, &nm, NM_KILLFOCUS);
}

}  // namespace hb::cc::dtp
