// Painting the edit control: each shown line in three runs (before, in and
// after the selection) and the caret.
#include "controls/edit.h"

namespace hb::ctl::edit {
namespace {

void draw_run(HDC dc, const edit_state& s, int x, int y, const std::string& part, bool selected) {
  // An empty run must not touch the colours. A selected run leaves the highlight text colour in
  // dc, so paint_line sets its own again before the last run.
  if (part.empty()) return;
  std::string t = shown(s, part);
  if (selected) {
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(dc, OPAQUE);
  }
  TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size()));
  if (selected) SetBkMode(dc, TRANSPARENT);
}

void paint_line(HDC dc, const edit_state& s, size_t start, size_t end, int x, int y, int h, COLORREF text_color) {
  // Limits the selection to this line: for a line from 10 to 20 and a selection from 5 to 14, a is
  // 10 and b is 14. A line outside the selection gets a equal to b.
  size_t a = std::clamp(sel_min(s), start, end), b = std::clamp(sel_max(s), start, end);
  bool show_sel = s.focused && a < b;
  // Puts the whole line into the first run and leaves the other two empty.
  if (!show_sel) a = b = end;
  std::string before = s.text.substr(start, a - start);
  std::string sel = s.text.substr(a, b - a);
  std::string after = s.text.substr(b, end - b);
  SetTextColor(dc, text_color);
  draw_run(dc, s, x, y, before, false);
  // Measured on the shown text, as password characters can differ in width from the real ones.
  int x2 = x + text_width(dc, shown(s, before));
  draw_run(dc, s, x2, y, sel, true);
  int x3 = x2 + text_width(dc, shown(s, sel));
  SetTextColor(dc, text_color);
  draw_run(dc, s, x3, y, after, false);
  // The end counts as inside, so the caret also appears after the last character and on an empty
  // line.
  if (s.focused && s.caret >= start && s.caret <= end) {
    int cx = x + text_width(dc, shown(s, s.text.substr(start, s.caret - start)));
    RECT caret{cx, y, cx + 1, y + h};
    InvertRect(dc, &caret);
  }
}

}  // namespace

void paint(HWND hwnd, HDC dc) {
  auto& s = *state<edit_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  bool plain = read_only(s) || !IsWindowEnabled(hwnd);
  HBRUSH b = control_brush(hwnd, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Read after control_brush has been given dc, so that a text colour set there is used.
  COLORREF text_color = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  if (b) FillRect(dc, &r, b);
  HGDIOBJ old = SelectObject(dc, font_or_default(s.font));
  SetBkMode(dc, TRANSPARENT);
  int h = font_height(s.font);
  IntersectClipRect(dc, r.left + 1, r.top, r.right - 1, r.bottom);
  if (multiline(s)) {
    auto starts = line_starts(s.text);
    int y = kMargin;
    for (size_t i = static_cast<size_t>(s.first_line); i < starts.size() && y < r.bottom; ++i, y += h) {
      const size_t end = line_end(s.text, starts[i]);
      paint_line(dc, s, starts[i], end, line_x(dc, s, starts[i], end, r.right), y, h, text_color);
    }
  } else {
    // Centres the line: height 20 and font height 16 give y 2. A font taller than the control
    // starts at 0, keeping its top visible.
    int y = std::max(0, static_cast<int>((r.bottom - h) / 2));
    paint_line(dc, s, 0, s.text.size(), line_x(dc, s, 0, s.text.size(), r.right), y, h, text_color);
  }
  SelectObject(dc, old);
}

}  // namespace hb::ctl::edit
