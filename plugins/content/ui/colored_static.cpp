// colored_static: the static text in its own colour and font, and its frame.
#include "colored_static.h"

namespace {

constexpr int kMaxText = 99;

}  // namespace

colored_static::colored_static()
    : colour(GetSysColor(COLOR_WINDOWTEXT)), font(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) {}

void colored_static::set_colour(COLORREF value) {
  colour = value;
  if (window) InvalidateRect(window, nullptr, TRUE);
}

LRESULT colored_static::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  // The text lies over the dialog's own background, as a plain static's would.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(window), WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  char text[kMaxText + 1] = {};
  GetWindowTextA(window, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &client, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  if (frame) FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(window, &ps);
  return 0;
}
