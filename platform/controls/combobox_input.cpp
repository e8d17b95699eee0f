// The combo box's input: focus, the mouse on the field and its button, the
// keys that move the selection or drop the list, and the notices of its
// edit and list, passed on to the parent as CBN_ codes.
#include "controls/combobox.h"

namespace hb::ctl::combobox {

LRESULT dlg_code(combo_state& s, const MSG* m) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (s.dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
    code |= DLGC_WANTMESSAGE;
  return code;
}

void on_set_focus(combo_state& s) {
  if (s.edit) {
    SetFocus(s.edit);
    return;
  }
  s.focused = true;
  InvalidateRect(s.hwnd, nullptr, TRUE);
  notify(s.hwnd, CBN_SETFOCUS);
}

void on_kill_focus(combo_state& s) {
  if (s.edit) return;
  s.focused = false;
  close_up(s, false);
  InvalidateRect(s.hwnd, nullptr, TRUE);
  notify(s.hwnd, CBN_KILLFOCUS);
}

void on_button_down(combo_state& s, POINT p) {
  if (simple(s)) return;
  RECT r;
  GetClientRect(s.hwnd, &r);
  bool on_button = p.x >= r.right - button_width();
  if (!s.edit && GetFocus() != s.hwnd) SetFocus(s.hwnd);
  if (s.edit && GetFocus() != s.edit) SetFocus(s.edit);
  if (drop_list(s) || on_button) {
    if (s.dropped) close_up(s, true);
    else drop_down(s);
  }
}

void on_key_down(combo_state& s, WPARAM key) {
  bool alt = key_held(VK_MENU);
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (s.dropped) close_up(s, true);
    else drop_down(s);
    return;
  }
  if (s.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
    close_up(s, key == VK_RETURN);
    return;
  }
  int cur = current(s);
  int count = item_count(s);
  switch (key) {
    case VK_UP: user_select(s, cur - 1); return;
    case VK_DOWN: user_select(s, cur + 1); return;
    case VK_HOME: user_select(s, 0); return;
    case VK_END: user_select(s, count - 1); return;
  }
}

void on_char(combo_state& s, WPARAM ch) {
  if (s.edit || ch < 0x20) return;
  char prefix[2] = {static_cast<char>(ch), 0};
  int cur = current(s);
  LRESULT i = send_ptr(s.list, LB_FINDSTRING, static_cast<WPARAM>(cur), prefix);
  if (i != LB_ERR) user_select(s, static_cast<int>(i));
}

void on_command(combo_state& s, WPARAM wp, LPARAM lp) {
  HWND from = command_sender(lp);
  UINT code = command_code(wp);
  if (from && from == s.edit) {
    switch (code) {
      case EN_CHANGE: notify(s.hwnd, CBN_EDITCHANGE); break;
      case EN_UPDATE: notify(s.hwnd, CBN_EDITUPDATE); break;
      case EN_SETFOCUS: notify(s.hwnd, CBN_SETFOCUS); break;
      case EN_KILLFOCUS:
        close_up(s, false);
        notify(s.hwnd, CBN_KILLFOCUS);
        break;
    }
    return;
  }
  if (from && from == s.list) {
    if (code == LBN_SELCHANGE) {
      show_selection(s);
      notify(s.hwnd, CBN_SELCHANGE);
    } else if (code == LBN_DBLCLK && simple(s)) {
      notify(s.hwnd, CBN_DBLCLK);
    } else if (code == kComboListPicked && s.dropped) {
      close_up(s, true);
    }
  }
}

}  // namespace hb::ctl::combobox
