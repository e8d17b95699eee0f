// The date and time picker's drop-down: a small month calendar of its own
// (a heading with the previous and next arrows, the day names, a grid of
// days) below the picker. It holds the mouse while open: a click on a day
// sets the date and keeps the time, a click elsewhere closes it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "commctrl/date_picker.h"
#include "controls/control_base.h"

namespace hb::cc::dtp {
namespace {

// Widths are fixed in pixels, whatever the font: seven columns and two margins make 7 * 24 + 2 * 4
// = 176. Only the heights follow the font.
constexpr int kCellWidth = 24;
constexpr int kMargin = 4;
constexpr int kArrow = 16;
// Sunday comes first, to match day_of_week, whose 0 is Sunday; day_cell uses that number as the
// column.
const char* const kDayNames[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

// Belongs to the popup window: attached on WM_NCCREATE and freed on WM_NCDESTROY. It holds the
// picker's window, not its state, so the state is looked up anew for each use.
struct calendar_state {
  HWND hwnd = nullptr;
  HWND picker = nullptr;
  int year = 0, month = 0;  // the month shown
};

// Positions in the popup's client area. Painting and hit testing both take them from geometry_of,
// so a click lands on what was drawn.
struct geometry {
  int cell_height = 0;
  RECT heading{}, previous{}, next{};
  int names_top = 0, grid_top = 0;
};

HFONT font_of(const calendar_state& c) {
  picker_state* s = get(c.picker);
  return s && s->font ? s->font : cc::default_font();
}

// With a text height of 13 a cell is 17 high, the heading ends at 25, the arrows start at (25 -
// 16) / 2 = 4, the day names at 27 and the grid at 46.
geometry geometry_of(const calendar_state& c) {
  geometry g;
  g.cell_height = cc::text_height(font_of(c)) + 4;
  int width = 7 * kCellWidth + 2 * kMargin;
  g.heading = RECT{0, 0, width, g.cell_height + 8};
  int arrow_top = (g.heading.bottom - kArrow) / 2;
  g.previous = RECT{kMargin, arrow_top, kMargin + kArrow, arrow_top + kArrow};
  g.next = RECT{width - kMargin - kArrow, arrow_top, width - kMargin, arrow_top + kArrow};
  g.names_top = g.heading.bottom + 2;
  g.grid_top = g.names_top + g.cell_height + 2;
  return g;
}

// Six rows are always reserved, so the popup keeps its size from month to month. A month of 31
// days that starts on a Saturday needs them: its last index is 6 + 30 = 36, in row 5 counted from
// 0.
SIZE calendar_size(const calendar_state& c) {
  geometry g = geometry_of(c);
  return SIZE{7 * kCellWidth + 2 * kMargin + 2, g.grid_top + 6 * g.cell_height + kMargin + 2};  // with the border
}

// The weekday of the 1st shifts the whole month. If it is a Wednesday (3), day 15 has index 3 + 14
// = 17, which is column 3 of row 2.
RECT day_cell(const calendar_state& c, const geometry& g, int day) {
  int index = day_of_week(c.year, c.month, 1) + day - 1;
  int x = kMargin + (index % 7) * kCellWidth, y = g.grid_top + (index / 7) * g.cell_height;
  return RECT{x, y, x + kCellWidth, y + g.cell_height};
}

// Right and bottom edges are outside, so neighbouring cells never both claim a point.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void text_in(HDC hdc, const char* text, RECT r, COLORREF color) {
  SetTextColor(hdc, color);
  DrawTextA(hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void paint_calendar(HWND hwnd, HDC hdc) {
  auto* c = ctl::state<calendar_state>(hwnd);
  picker_state* s = c ? get(c->picker) : nullptr;
  if (!s) return;
  RECT cr{};
  GetClientRect(hwnd, &cr);
  geometry g = geometry_of(*c);
  HGDIOBJ old = SelectObject(hdc, font_of(*c));
  // Without this each text would paint its own background over the caption and highlight fills.
  SetBkMode(hdc, TRANSPARENT);
  cc::fill(hdc, cr, GetSysColor(COLOR_WINDOW));
  cc::fill(hdc, RECT{0, 0, cr.right, g.heading.bottom}, GetSysColor(COLOR_ACTIVECAPTION));
  char title[64];
  std::snprintf(title, sizeof title, "%s %d", month_name(c->month), c->year);
  text_in(hdc, title, g.heading, GetSysColor(COLOR_CAPTIONTEXT));
  RECT previous = g.previous, next = g.next;
  DrawFrameControl(hdc, &previous, DFC_SCROLL, DFCS_SCROLLLEFT);
  DrawFrameControl(hdc, &next, DFC_SCROLL, DFCS_SCROLLRIGHT);
  for (int d = 0; d < 7; ++d) {
    RECT r{kMargin + d * kCellWidth, g.names_top, kMargin + (d + 1) * kCellWidth, g.names_top + g.cell_height};
    text_in(hdc, kDayNames[d], r, GetSysColor(COLOR_HIGHLIGHT));
  }
  cc::line(hdc, kMargin, g.grid_top - 1, cr.right - kMargin, g.grid_top - 1, GetSysColor(COLOR_GRAYTEXT));
  // The picker's day is highlighted only while its own month is shown; the same day number in
  // another month stays plain.
  bool this_month = s->value.wYear == c->year && s->value.wMonth == c->month;
  for (int day = 1; day <= days_in_month(c->year, c->month); ++day) {
    RECT r = day_cell(*c, g, day);
    bool chosen = this_month && day == s->value.wDay;
    if (chosen) cc::fill(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    text_in(hdc, std::to_string(day).c_str(), r, GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
  SelectObject(hdc, old);
}

// Counts in months from year 0 so that the year carries over: January 2024 less one is 24287,
// which gives year 2023 and month 11 + 1 = 12. A step outside the years 1601 to 9999 leaves the
// shown month as it is.
void turn_month(calendar_state& c, int delta) {
  int months = c.year * 12 + (c.month - 1) + delta;
  if (months / 12 < 1601 || months / 12 > 9999) return;
  c.year = months / 12;
  c.month = months % 12 + 1;
  InvalidateRect(c.hwnd, nullptr, TRUE);
}

// Clicks on the heading's title, the day names or an empty cell match nothing and leave the
// calendar open.
void on_click(calendar_state& c, POINT p) {
  picker_state* s = get(c.picker);
  if (!s) return;
  RECT cr{};
  GetClientRect(c.hwnd, &cr);
  // A click anywhere else closes the calendar, and goes no further.
  if (!inside(cr, p)) {
    // Closing destroys the popup and with it c, so c must not be touched after this call.
    close_up(*s);
    return;
  }
  geometry g = geometry_of(c);
  if (inside(g.previous, p)) return turn_month(c, -1);
  if (inside(g.next, p)) return turn_month(c, 1);
  for (int day = 1; day <= days_in_month(c.year, c.month); ++day) {
    if (!inside(day_cell(c, g, day), p)) continue;
    SYSTEMTIME t = s->value;  // the time of day stays
    t.wYear = static_cast<WORD>(c.year);
    t.wMonth = static_cast<WORD>(c.month);
    t.wDay = static_cast<WORD>(day);
    // user_change moves a day outside the picker's range to the nearest limit. It runs before
    // close_up, so the parent hears of the new date before DTN_CLOSEUP.
    user_change(*s, t);
    close_up(*s);
    return;
  }
}

}  // namespace

// Does nothing if a calendar is already open or the picker has none. The popup never takes the
// activation, so the keyboard focus stays with the picker, whose key handling closes the calendar.
void drop_down(picker_state& s) {
  if (s.calendar || !has_calendar(s)) return;
  RECT wr{};
  GetWindowRect(s.hwnd, &wr);
  // Created with no size, because calendar_size needs the state that WM_NCCREATE attaches. The
  // picker's window travels as the creation parameter.
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, kDateDropDownClass, "",
                               WS_POPUP | WS_BORDER, wr.left, wr.bottom, 0, 0, GetAncestor(s.hwnd, GA_ROOT), nullptr,
                               nullptr, s.hwnd);
  if (!popup) return;
  auto* c = ctl::state<calendar_state>(popup);
  SIZE size = calendar_size(*c);
  // With DTS_RIGHTALIGN the right edges line up: a picker ending at 300 puts a calendar 178 wide
  // at x 122.
  int x = (style(s) & DTS_RIGHTALIGN) ? static_cast<int>(wr.right) - size.cx : static_cast<int>(wr.left);
  SetWindowPos(popup, nullptr, x, wr.bottom, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  s.calendar = popup;
  InvalidateRect(s.hwnd, nullptr, TRUE);
  // The parent may look at the calendar (DTM_GETMONTHCAL) before it shows.
  NMHDR nm{};
  cc::notify(s.hwnd, &nm, DTN_DROPDOWN);
  // The parent's handler may have closed the calendar, and then this popup must be neither shown
  // nor given the mouse.
  if (s.calendar != popup) return;
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  // The capture brings clicks outside the popup to its window procedure too, which is how on_click
  // can close it.
  SetCapture(popup);
}

// Guarded against re-entry, since releasing the mouse, destroying the popup and notifying the
// parent can each lead back here.
void close_up(picker_state& s) {
  if (!s.calendar || s.closing) return;
  s.closing = true;
  HWND popup = s.calendar;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED to the popup at
  // once, and its handler closes only while s->calendar is still that window.
  s.calendar = nullptr;
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  InvalidateRect(s.hwnd, nullptr, TRUE);
  NMHDR nm{};
  cc::notify(s.hwnd, &nm, DTN_CLOSEUP);
  s.closing = false;
}

}  // namespace hb::cc::dtp

namespace hb::cc {

LRESULT CALLBACK date_drop_down_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::dtp::calendar_state;
  if (msg == WM_NCCREATE) {
    auto* c = ctl::attach<calendar_state>(hwnd);  // freed on WM_NCDESTROY
    c->hwnd = hwnd;
    c->picker = static_cast<HWND>(ctl::lparam_as<CREATESTRUCTA>(lp)->lpCreateParams);
    // The calendar opens on the month of the picker's current value.
    if (dtp::picker_state* s = dtp::get(c->picker)) {
      c->year = s->value.wYear;
      c->month = s->value.wMonth;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  auto* c = ctl::state<calendar_state>(hwnd);
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the default
  // handling.
  if (!c) return DefWindowProcA(hwnd, msg, wp, lp);
  dtp::picker_state* s = dtp::get(c->picker);
  switch (msg) {
    case WM_NCDESTROY:
      ctl::detach<calendar_state>(hwnd);
      return DefWindowProcA(hwnd, msg, wp, lp);
    // A click must not activate the popup: the picker would lose the focus, and on_kill_focus
    // closes the calendar.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click;
    // treating it as a click lets fast clicks on an arrow turn a month each.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      if (msg == WM_RBUTTONDOWN) {
        if (s) dtp::close_up(*s);
      } else {
        dtp::on_click(*c, ctl::lparam_point(lp));
      }
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Whoever takes the mouse away closes the calendar.
      if (s && s->calendar == hwnd && (msg == WM_CANCELMODE || reinterpret_cast<HWND>(lp) != hwnd)) dtp::close_up(*s);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT: return ctl::paint_message(hwnd, msg, dtp::paint_calendar);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace hb::cc
