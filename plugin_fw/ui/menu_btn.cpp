// menu_btn: hot tracking, dropping the parent's menu and the arrow.
#include "plugin_fw/ui/menu_btn.h"

namespace {

// A click that closes the menu must not open it again at once.
constexpr DWORD kReopenGuardMs = 50;

}  // namespace

// Showing a pop-up menu does not destroy it, so the last one taken over is freed here.
menu_btn::~menu_btn() {
  if (menu) DestroyMenu(menu);
}

void menu_btn::on_attach() {
  SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | BS_OWNERDRAW);
}

// The leave message is answered here, ahead of the base class; it arrives because on_mouse_move
// asked for it.
LRESULT menu_btn::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSELEAVE) {
    on_mouse_leave();
    return 0;
  }
  return custom_draw_button::process_message(message, wparam, lparam);
}

void menu_btn::on_mouse_leave() {
  hot = false;
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT menu_btn::on_mouse_move(POINT*) {
  // Tracking ends with each leave message, so it is requested again on every entry; the hot flag
  // keeps further moves from repeating the request and the repaint.
  if (!hot) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    TrackMouseEvent(&track);
    hot = true;
    InvalidateRect(window, nullptr, FALSE);
  }
  return default_proc();
}

LRESULT menu_btn::on_lbutton_down(POINT*) {
  return drop_menu();
}

LRESULT menu_btn::on_key_down(UINT vkey) {
  return vkey == VK_SPACE ? drop_menu() : default_proc();
}

// Runs the whole life of the menu, from the parent's answer to the chosen command, and returns
// only after the menu has closed.
LRESULT menu_btn::drop_menu() {
  SetFocus(window);
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms, still inside the guard.
  if (closed_once && GetTickCount() - last_close < kReopenGuardMs) return 0;
  HWND parent = GetParent(window);
  auto answer = reinterpret_cast<HMENU>(
      SendMessageA(parent, WM_HB_GET_BUTTON_MENU, static_cast<WPARAM>(GetDlgCtrlID(window)), 0));
  if (answer) {
    // A new answer replaces the owned menu; the same handle again must not be destroyed, as it is
    // about to be shown. A null answer reuses the menu from before, and without one the button
    // handles the input by default.
    if (menu && menu != answer) DestroyMenu(menu);
    menu = answer;
  } else if (!menu) {
    return default_proc();
  }
  pressed = true;
  InvalidateRect(window, nullptr, FALSE);
  // The pressed look must be painted now, because TrackPopupMenu does not return until the menu
  // closes.
  UpdateWindow(window);
  RECT r{};
  GetWindowRect(window, &r);
  // With TPM_RETURNCMD the choice comes back as the result, 0 for none, and is sent to the parent
  // below.
  UINT chosen =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, r.left, r.bottom, 0, window, nullptr));
  last_close = GetTickCount();
  closed_once = true;
  if (chosen) SendMessageA(parent, WM_COMMAND, chosen, 0);
  pressed = false;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  return 0;
}

LRESULT menu_btn::on_reflected_message(MSG* parent_message, int* handled) {
  if (!parent_message || parent_message->message != WM_DRAWITEM)
    return custom_draw_button::on_reflected_message(parent_message, handled);
  // The flags are added to a copy, so the record in the parent's message stays unchanged.
  DRAWITEMSTRUCT item = *reinterpret_cast<const DRAWITEMSTRUCT*>(parent_message->lParam);
  if (hot) item.itemState |= kOdsHotLight;
  if (pressed) item.itemState |= ODS_SELECTED | ODS_FOCUS;
  draw_guarded(&item);
  if (handled) *handled = 1;
  return TRUE;
}

void menu_btn::draw_arrow(HDC dc, const RECT* caption, bool enabled) {
  if (!caption) return;
  // For a caption with right 60, top 5 and bottom 25, m is 15 and the corners are (64,13), (72,13)
  // and (68,17).
  const int r = caption->right, m = (caption->top + caption->bottom) / 2;
  const POINT points[3] = {{r + 4, m - 2}, {r + 12, m - 2}, {r + 8, m + 2}};
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(enabled ? BLACK_BRUSH : GRAY_BRUSH));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(enabled ? BLACK_PEN : NULL_PEN));
  Polygon(dc, points, 3);
  // Stock objects are not deleted, but the previous pen and brush must go back into the context.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}
