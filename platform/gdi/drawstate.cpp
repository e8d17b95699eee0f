// DrawStateA: text, icons, bitmaps or a caller's drawing in the normal,
// disabled (embossed) or single-colour state.
#include <cstring>

#include "gdi/objects.h"

namespace {

BOOL draw_text_state(HDC hdc, HBRUSH fore, LPCSTR text, int len, int x, int y, int cx, int cy, UINT flags) {
  UINT type = flags & 0xF;
  UINT fmt = DT_SINGLELINE | DT_TOP | (type == DST_TEXT ? DT_NOPREFIX : 0);
  if (flags & DSS_HIDEPREFIX) fmt |= DT_HIDEPREFIX;
  if (flags & DSS_PREFIXONLY) fmt |= DT_PREFIXONLY;
  if (flags & DSS_RIGHT) fmt |= DT_RIGHT;
  if (cx == 0 || cy == 0) {
    RECT m{0, 0, 0, 0};
    DrawTextA(hdc, text, len, &m, fmt | DT_CALCRECT);
    if (cx == 0) cx = m.right;
    if (cy == 0) cy = m.bottom;
  }
  int old_mode = SetBkMode(hdc, TRANSPARENT);
  COLORREF old_colour = GetTextColor(hdc);
  auto at = [&](int dx, int dy, COLORREF c) {
    SetTextColor(hdc, c);
    RECT r{x + dx, y + dy, x + dx + cx, y + dy + cy};
    DrawTextA(hdc, text, len, &r, fmt);
  };
  if (flags & DSS_DISABLED) {
    at(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    at(0, 0, GetSysColor(COLOR_BTNSHADOW));
  } else if (flags & DSS_MONO) {
    LOGBRUSH lb{};
    COLORREF c = GetObjectA(fore, sizeof lb, &lb) ? lb.lbColor : old_colour;
    at(0, 0, c);
  } else if (flags & DSS_UNION) {
    at(0, 0, GetSysColor(COLOR_GRAYTEXT));
  } else {
    at(0, 0, old_colour);
  }
  SetTextColor(hdc, old_colour);
  SetBkMode(hdc, old_mode);
  return TRUE;
}

}  // namespace

WINBASEAPI BOOL WINAPI DrawStateA(HDC hdc, HBRUSH fore, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y,
                                  int cx, int cy, UINT flags) {
  if (!GetObjectType(hdc)) return FALSE;
  switch (flags & 0xF) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      auto text = reinterpret_cast<LPCSTR>(data);
      if (!text) return FALSE;
      int len = wdata ? static_cast<int>(wdata) : static_cast<int>(std::strlen(text));
      return draw_text_state(hdc, fore, text, len, x, y, cx, cy, flags);
    }
    case DST_ICON:
      return DrawIconEx(hdc, x, y, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
    case DST_BITMAP: {
      auto bmp = reinterpret_cast<HBITMAP>(data);
      BITMAP bm{};
      if (!GetObjectA(bmp, sizeof bm, &bm)) return FALSE;
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ old = SelectObject(mem, bmp);
      BOOL ok = BitBlt(hdc, x, y, cx ? cx : bm.bmWidth, cy ? cy : bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      return ok;
    }
    case DST_COMPLEX: {
      if (!proc) return FALSE;
      // The callback draws at its own origin; it runs without the drawing lock.
      POINT old;
      OffsetViewportOrgEx(hdc, x, y, &old);
      BOOL ok = proc(hdc, data, wdata, cx, cy);
      SetViewportOrgEx(hdc, old.x, old.y, nullptr);
      return ok;
    }
    default: return FALSE;
  }
}
