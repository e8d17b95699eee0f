// hlink_button: painting the button as a link, its clicks and its cursor.
#include "hlink_button.h"

namespace {

// Draws a button as underlined text and reports clicks and the Space key to the parent itself, in
// place of the button's own click handling. The look chosen at construction decides the font, the
// colour and who paints the background. In the system_colors look the background is the parent's,
// so focus and enable changes go through redraw, which invalidates the parent's area as well.
constexpr COLORREF kLinkColor = RGB(0, 0, 192);
constexpr int kMaxText = 99;
constexpr int kMargin = 2;

}  // namespace

hlink_button::hlink_button(int alignment, HCURSOR cursor, hlink_look look)
    : alignment_(alignment), cursor_(cursor), look_(look) {
  delete_after_destroy = 1;
}

bool hlink_button::attach(HWND hwnd, bool own_class) {
  if (!win_impl::attach(hwnd, own_class)) return false;
  if (look_ == hlink_look::system_colors)
    SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) | BS_OWNERDRAW);
  return true;
}

HFONT hlink_button::create_link_font() {
  // WM_GETFONT returns null when the parent uses the system font, hence the fallback below. The
  // caller owns the new font and must delete it.
  HGDIOBJ base = look_ == hlink_look::fixed_blue
                     ? GetStockObject(DEFAULT_GUI_FONT)
                     : reinterpret_cast<HGDIOBJ>(SendMessageA(GetParent(window), WM_GETFONT, 0, 0));
  if (!base) base = GetStockObject(DEFAULT_GUI_FONT);
  LOGFONTA font{};
  GetObjectA(base, sizeof font, &font);
  font.lfUnderline = TRUE;
  return CreateFontIndirectA(&font);
}

hlink_button::~hlink_button() {
  if (cursor_) DestroyCursor(cursor_);
}

LRESULT hlink_button::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_SETTEXT) return win_impl::process_message(message, wparam, lparam);
  HWND self = window;
  const LRESULT result = win_impl::process_message(message, wparam, lparam);
  // Repaints at once, so that on_paint draws the new text in the link's look.
  InvalidateRect(self, nullptr, TRUE);
  UpdateWindow(self);
  return result;
}

LRESULT hlink_button::on_paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  char text[kMaxText + 1] = {};
  GetWindowTextA(window, text, sizeof text);
  HFONT underlined = create_link_font();
  HGDIOBJ old = SelectObject(dc, underlined);
  if (look_ == hlink_look::fixed_blue)
    SetTextColor(dc, kLinkColor);
  else
    SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_HOTLIGHT : COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  RECT area{};
  GetClientRect(window, &area);
  InflateRect(&area, -kMargin, -kMargin);
  const UINT align = alignment_ == 1 ? DT_CENTER : alignment_ == 2 ? DT_RIGHT : DT_LEFT;
  DrawTextA(dc, text, -1, &area, align | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == window) {
    // Measures the text to fit the focus frame to it. With an area from 2 to 102 and text 40 wide,
    // the frame runs from 32 to 72 when centred and from 62 to 102 when right-aligned.
    RECT measured = area;
    DrawTextA(dc, text, -1, &measured, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    const LONG width = measured.right - measured.left;
    RECT focus = area;
    if (alignment_ == 1) focus.left += (area.right - area.left - width) / 2;
    if (alignment_ == 2) focus.left = area.right - width;
    focus.right = focus.left + width;
    DrawFocusRect(dc, &focus);
  }
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(underlined);
  EndPaint(window, &paint);
  return 0;
}

LRESULT hlink_button::on_erase_bkgnd(HDC hdc) {
  // Claims the erase as done, so what the parent painted stays behind the text.
  if (look_ == hlink_look::system_colors) return 1;
  RECT area{};
  GetClientRect(window, &area);
  FillRect(hdc, &area, GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

LRESULT hlink_button::on_lbutton_down(POINT*) {
  // The default handling is left out, so the button does not start a press of its own;
  // on_lbutton_up reports the click.
  SetFocus(window);
  return 0;
}

void hlink_button::notify_parent() {
  // Code 0 is BN_CLICKED, but lParam is 0 and not the button's handle, so the parent must go by
  // the control id.
  SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), 0), 0);
}

LRESULT hlink_button::on_lbutton_up(POINT*) {
  notify_parent();
  return 0;
}

LRESULT hlink_button::on_char(UINT ch) {
  if (ch == ' ') notify_parent();
  return 0;
}

LRESULT hlink_button::on_key_down(UINT vkey) {
  // WM_CHAR comes from the message loop's TranslateMessage, so on_char still gets the Space
  // swallowed here.
  return vkey == VK_SPACE ? 0 : default_proc();
}

LRESULT hlink_button::on_key_up(UINT vkey) {
  return vkey == VK_SPACE ? 0 : default_proc();
}

LRESULT hlink_button::on_set_cursor(UINT, UINT) {
  if (!cursor_) return default_proc();
  SetCursor(cursor_);
  return 1;
}

void hlink_button::redraw() {
  InvalidateRect(window, nullptr, TRUE);
  if (look_ == hlink_look::fixed_blue) return;
  HWND parent = GetParent(window);
  RECT area{};
  GetWindowRect(window, &area);
  // Two points make up the rectangle, turned from screen to parent coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(parent, &area, TRUE);
}

LRESULT hlink_button::on_set_focus(HWND) {
  redraw();
  return 0;
}

LRESULT hlink_button::on_kill_focus(HWND) {
  redraw();
  return 0;
}

LRESULT hlink_button::on_enable(bool) {
  // The fixed_blue look has no disabled colour, so it needs no redraw here.
  if (look_ == hlink_look::fixed_blue) return default_proc();
  redraw();
  return 0;
}

LRESULT hlink_button::on_lbutton_dblclk(POINT*) {
  return look_ == hlink_look::fixed_blue ? default_proc() : 0;
}

