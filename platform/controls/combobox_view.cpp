// The combo box's geometry: where the edit and the list go, the field's
// height, and dropping the list down below the field and closing it.
#include <algorithm>

#include "controls/combobox.h"

namespace hb::ctl::combobox {

int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

void layout(combo_state& s) {
  RECT r;
  GetClientRect(s.hwnd, &r);
  if (simple(s)) {
    MoveWindow(s.edit, 0, 0, r.right, s.field_height, TRUE);
    MoveWindow(s.list, 0, s.field_height, r.right, std::max(0, static_cast<int>(r.bottom) - s.field_height), TRUE);
  } else if (s.edit) {
    MoveWindow(s.edit, 2, 2, std::max(0, static_cast<int>(r.right) - button_width() - 4),
               std::max(0, s.field_height - 4), TRUE);
  }
}

void show_selection(combo_state& s) {
  int cur = current(s);
  if (s.edit) {
    std::string t = cur >= 0 ? item_text(s, cur) : std::string();
    // The edit's own EN_CHANGE would read as the user's typing.
    HWND edit = s.edit;
    s.edit = nullptr;
    SetWindowTextA(edit, t.c_str());
    SendMessageA(edit, EM_SETSEL, 0, -1);
    s.edit = edit;
  }
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

void close_up(combo_state& s, bool ok) {
  if (!s.dropped) return;
  s.dropped = false;
  ShowWindow(s.list, SW_HIDE);
  if (GetCapture() == s.hwnd) ReleaseCapture();
  notify(s.hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  notify(s.hwnd, CBN_CLOSEUP);
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

void drop_down(combo_state& s) {
  if (s.dropped || simple(s)) return;
  notify(s.hwnd, CBN_DROPDOWN);
  RECT wr;
  GetWindowRect(s.hwnd, &wr);
  int w = std::max(static_cast<int>(wr.right - wr.left), s.dropped_width);
  int count = item_count(s);
  int ih = send_int(s.list, LB_GETITEMHEIGHT);
  int h = std::min(std::max(s.drop_height - s.field_height, ih + 2), std::max(1, count) * ih + 2);
  SetWindowPos(s.list, HWND_TOPMOST, wr.left, wr.bottom, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s.dropped = true;
  int cur = current(s);
  if (cur >= 0) SendMessageA(s.list, LB_SETTOPINDEX, static_cast<WPARAM>(cur), 0);
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

void set_font(combo_state& s, WPARAM wp, LPARAM lp) {
  s.font = wparam_font(wp);
  if (!(style_of(s.hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
    s.field_height = font_height(s.font) + 8;
    if (!simple(s)) {
      RECT r;
      GetWindowRect(s.hwnd, &r);
      SetWindowPos(s.hwnd, nullptr, 0, 0, r.right - r.left, s.field_height, SWP_NOMOVE | SWP_NOZORDER);
    }
  }
  if (s.edit) SendMessageA(s.edit, WM_SETFONT, wp, lp);
  SendMessageA(s.list, WM_SETFONT, wp, lp);
  layout(s);
}

LRESULT set_item_height(combo_state& s, WPARAM which, LPARAM height) {
  if (wparam_int(which) == -1) {
    s.field_height = lparam_int(height) + 6;
    layout(s);
    return 0;
  }
  return SendMessageA(s.list, LB_SETITEMHEIGHT, which, height);
}

LRESULT get_item_height(combo_state& s, WPARAM which) {
  if (wparam_int(which) == -1) return s.field_height - 6;
  return SendMessageA(s.list, LB_GETITEMHEIGHT, which, 0);
}

LRESULT dropped_control_rect(combo_state& s, RECT* out) {
  if (!out) return CB_ERR;
  GetWindowRect(s.hwnd, out);
  out->bottom = out->top + s.drop_height;
  return TRUE;
}

LRESULT dropped_width(combo_state& s) {
  RECT r;
  GetWindowRect(s.hwnd, &r);
  return std::max(s.dropped_width, static_cast<int>(r.right - r.left));
}

}  // namespace hb::ctl::combobox
