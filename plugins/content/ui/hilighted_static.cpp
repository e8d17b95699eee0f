// hilighted_static: the tooltip-coloured information box, its height and its painting.
#include "hilighted_static.h"

#include <algorithm>

namespace {

// DT_CALCRECT draws nothing and only extends the rectangle downwards to fit the wrapped lines. The
// break and prefix flags match those in on_paint, so text wraps alike at equal width. Empty text
// takes no room.
int text_height(HDC dc, HFONT font, const std::string& text, int width) {
  if (text.empty()) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  return r.bottom - r.top;
}

}  // namespace

// Only the bold font is created here. The normal one is the parent's, merely borrowed through
// WM_GETFONT, and must not be deleted.
hilighted_static::~hilighted_static() {
  if (bold) DeleteObject(bold);
}

bool hilighted_static::create_box(HWND parent, const RECT& rect, int id) {
  HWND box = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                             nullptr, nullptr);
  if (!box || !attach(box, false)) return false;
  normal = reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0));
  // Has to follow the line above, as the bold font is derived from the normal one.
  fonts();
  return true;
}

void hilighted_static::fonts() {
  LOGFONTA lf{};
  GetObjectA(normal ? normal : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  if (bold) DeleteObject(bold);
  bold = CreateFontIndirectA(&lf);
}

// Passing the unchanged text through set_text resizes and repaints the box for the new title as
// well.
void hilighted_static::set_title(const std::string& value) {
  title = value;
  set_text(text);
}

// Measures for the current client width, so the result holds only until the width changes.
int hilighted_static::needed_height() {
  RECT client{};
  GetClientRect(window, &client);
  int icon_width = 0, icon_height = 0;
  if (icon) {
    ICONINFO info{};
    BITMAP bm{};
    if (GetIconInfo(icon, &info) && GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm)) {
      icon_width = bm.bmWidth;
      icon_height = bm.bmHeight;
    }
    // GetIconInfo hands out new bitmaps that the caller owns. Without these deletions every
    // measurement would leak them.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  // An icon costs its width and one more margin: a client of 300 with an icon of 32 leaves 268
  // less three margins. The lower limit of 1 keeps the width positive in a very narrow box.
  const int width = std::max(1, static_cast<int>(client.right) - 2 * kMargin - (icon ? icon_width + kMargin : 0));
  HDC dc = GetDC(window);
  const int words = text_height(dc, bold, title, width) + text_height(dc, normal, text, width);
  ReleaseDC(window, dc);
  // The taller of icon and words decides: an icon of 32 beside words of 26 gives 32 plus the two
  // margins.
  return std::max(2 * kMargin + icon_height, 2 * kMargin + words);
}

// Before the window exists the text is only stored. With auto_height the box keeps its width and
// position and changes only its height.
void hilighted_static::set_text(const std::string& value) {
  text = value;
  if (!window) return;
  if (auto_height) {
    RECT r{};
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, needed_height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  InvalidateRect(window, nullptr, TRUE);
}

LRESULT hilighted_static::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT box{};
  GetClientRect(window, &box);
  HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  FillRect(dc, &box, fill);
  DeleteObject(fill);
  FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  int left = kMargin;
  if (icon) {
    const int size = GetSystemMetrics(SM_CXICON);
    // Centred vertically: an icon of 32 in a box 60 high starts at 14.
    DrawIconEx(dc, kMargin, (box.bottom - size) / 2, icon, size, size, 0, nullptr, DI_NORMAL);
    left += size + kMargin;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  RECT area{left, kMargin, box.right - kMargin, box.bottom - kMargin};
  if (!title.empty()) {
    HGDIOBJ old = SelectObject(dc, bold);
    // Measuring changes the rectangle it is given, so it works on a copy. The area keeps its full
    // size for drawing the title, and its top then moves down by the measured height to where the
    // text starts.
    RECT measured = area;
    DrawTextA(dc, title.c_str(), -1, &measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    DrawTextA(dc, title.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
    area.top += measured.bottom - measured.top;
    SelectObject(dc, old);
  }
  HGDIOBJ old = SelectObject(dc, normal ? normal : GetStockObject(DEFAULT_GUI_FONT));
  DrawTextA(dc, text.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(window, &ps);
  return 0;
}
