// caption_dlg_impl: the caption band of the assistants' dialogs, its layout and painting.
#include "plugin_fw/ui/caption_dlg_impl.h"

#include <algorithm>

#include "plugin_fw/util/icon_image.h"

namespace {

constexpr int kMargin = 10;
constexpr int kGap = 4;
constexpr int kMinBand = 40;
constexpr int kIconSize = 32;

// The height a text takes between left and right in font.
int text_height(HDC dc, HFONT font, const std::string& text, int width) {
  if (text.empty()) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  return r.bottom - r.top;
}

// Every child of the dialog (not their own children) moves down by dy.
void move_children(HWND dialog, int dy) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(child, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

caption_dlg_impl::~caption_dlg_impl() {
  if (icon) DestroyIcon(icon);
  if (bold_font) DeleteObject(bold_font);
}

void caption_dlg_impl::set_icon(HINSTANCE module, const char* name) {
  if (icon) DestroyIcon(icon);
  icon = load_icon_image(module, name, kIconSize, kIconSize);
}

LRESULT caption_dlg_impl::on_init_dialog() {
  run_opening_steps();
  layout_band();
  return TRUE;
}

void caption_dlg_impl::layout_band() {
  font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (!bold_font) {
    LOGFONTA lf{};
    GetObjectA(font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    bold_font = CreateFontIndirectA(&lf);
  }
  RECT client;
  GetClientRect(window, &client);
  const int left = kMargin + kIconSize + kMargin, right = client.right - kMargin;
  HDC dc = GetDC(window);
  const int title_h = text_height(dc, bold_font, title, right - left);
  const int text_h = text_height(dc, font, text_line, right - left);
  ReleaseDC(window, dc);
  int height = kMinBand;
  if (!text_line.empty()) height = std::max(height, kMargin + title_h + kGap + text_h + kMargin);
  band = {0, 0, client.right, height};
  icon_rect = {kMargin, (height - kIconSize) / 2, kMargin + kIconSize, (height - kIconSize) / 2 + kIconSize};
  if (!text_line.empty()) {
    title_rect = {left, kMargin, right, kMargin + title_h};
    text_rect = {left, title_rect.bottom + kGap, right, title_rect.bottom + kGap + text_h};
  } else {
    title_rect = {left, (height - title_h) / 2, right, (height - title_h) / 2 + title_h};
    text_rect = {};
  }
  move_children(window, height);
  RECT r;
  GetWindowRect(window, &r);
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The OK button stays inside: the window reaches 10 below its lowest child.
  int lowest = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT c;
    GetWindowRect(child, &c);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&c), 2);
    lowest = std::max<int>(lowest, c.bottom);
  }
  GetClientRect(window, &client);
  if (lowest + kMargin > client.bottom) {
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + lowest + kMargin - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void caption_dlg_impl::paint_band(HDC dc) {
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &band, white);
  if (icon) DrawIconEx(dc, icon_rect.left, icon_rect.top, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, bold_font);
  DrawTextA(dc, title.c_str(), -1, &title_rect, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, font);
  if (!text_line.empty()) DrawTextA(dc, text_line.c_str(), -1, &text_rect, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
}

LRESULT caption_dlg_impl::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  paint_band(dc);
  EndPaint(window, &ps);
  return 0;
}
