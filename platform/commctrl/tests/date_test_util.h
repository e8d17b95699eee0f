// The date and time picker tests' helpers: values, reading a picker, and
// where its drop-down calendar shows a day or its arrows.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"

namespace dttest {

using hbtest::recording;

inline SYSTEMTIME at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

inline auto fields(const SYSTEMTIME& t) {
  return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

inline HWND make_picker(HWND parent, DWORD style, int id = 1060, int x = 10, int y = 10, int w = 150, int h = 22) {
  return CreateWindowExA(0, DATETIMEPICK_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

inline BOOL set_time(HWND picker, const SYSTEMTIME& t) {
  return static_cast<BOOL>(SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
}

inline SYSTEMTIME time_of(HWND picker) {
  SYSTEMTIME t{};
  SendMessageA(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
  return t;
}

inline std::string shown(HWND picker) { return hbtest::text_of(picker); }

inline HWND calendar_of(HWND picker) { return reinterpret_cast<HWND>(SendMessageA(picker, DTM_GETMONTHCAL, 0, 0)); }

// The codes of the picker notifications the parent got, in order.
inline std::vector<UINT> picker_codes(HWND parent) {
  std::vector<UINT> out;
  for (const auto& m : recording().received(WM_NOTIFY, parent))
    if (m.code == DTN_DATETIMECHANGE || m.code == DTN_DROPDOWN || m.code == DTN_CLOSEUP || m.code == NM_KILLFOCUS)
      out.push_back(m.code);
  return out;
}

// The drop-down calendar's layout: 7 columns of 24 pixels from x = 4; rows
// as high as the picker font's text + 4; a heading one row + 8 high with
// the arrows 4 pixels in from each side, then the day names and the days,
// 2 pixels apart.
inline int calendar_row(HWND picker) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(picker, WM_GETFONT, 0, 0))
                                     ? reinterpret_cast<HFONT>(SendMessageA(picker, WM_GETFONT, 0, 0))
                                     : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight + 4;
}

inline int weekday_of(int y, int m, int d) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
}

inline POINT day_point(HWND picker, int y, int m, int d) {
  int row = calendar_row(picker);
  int grid_top = row + 8 + 2 + row + 2;
  int index = weekday_of(y, m, 1) + d - 1;
  return POINT{4 + (index % 7) * 24 + 12, grid_top + (index / 7) * row + row / 2};
}

inline POINT previous_month_point(HWND picker) { return POINT{4 + 8, (calendar_row(picker) + 8) / 2}; }
inline POINT next_month_point(HWND picker) { return POINT{7 * 24 + 8 - 4 - 8, (calendar_row(picker) + 8) / 2}; }

}  // namespace dttest
