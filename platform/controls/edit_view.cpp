// The edit control's view: measuring text in its font, the position under
// a point, and scrolling so that the caret stays in sight.
#include <cstdlib>

#include "controls/edit.h"

namespace hb::ctl::edit {
namespace {

HDC measuring_dc(const edit_state& s, HGDIOBJ* old) {
  HDC dc = CreateCompatibleDC(nullptr);
  *old = SelectObject(dc, font_or_default(s.font));
  return dc;
}

// The byte offset in [start, end) nearest to pixel x.
size_t pos_in_line(HDC dc, const edit_state& s, size_t start, size_t end, int x) {
  size_t best = start;
  int best_d = std::abs(x);
  for (size_t p = start; p < end;) {
    p = next_char(s.text, p);
    int w = text_width(dc, shown(s, s.text.substr(start, p - start)));
    int d = std::abs(x - w);
    if (d < best_d) {
      best = p;
      best_d = d;
    }
  }
  return best;
}

}  // namespace

int text_width(HDC dc, const std::string& t) {
  SIZE sz{};
  if (!t.empty()) GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &sz);
  return sz.cx;
}

int line_x(HDC dc, const edit_state& s, size_t start, size_t end, int width) {
  const DWORD align = style_of(s.hwnd) & (ES_CENTER | ES_RIGHT);
  const int left = multiline(s) ? kMargin : kMargin - s.scroll_x;
  if (!align || left != kMargin) return left;
  const int w = text_width(dc, shown(s, s.text.substr(start, end - start)));
  return align == ES_RIGHT ? width - kMargin - w - 1 : (width - w) / 2;
}

size_t pos_from_point(edit_state& s, POINT p) {
  RECT r;
  GetClientRect(s.hwnd, &r);
  HGDIOBJ old;
  HDC dc = measuring_dc(s, &old);
  size_t start = 0, end = s.text.size();
  if (multiline(s)) {
    auto starts = line_starts(s.text);
    int line = s.first_line + (p.y - kMargin) / font_height(s.font);
    line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
    start = starts[static_cast<size_t>(line)];
    end = line_end(s.text, start);
  }
  const size_t pos = pos_in_line(dc, s, start, end, p.x - line_x(dc, s, start, end, r.right));
  SelectObject(dc, old);
  DeleteDC(dc);
  return pos;
}

void scroll_to_caret(edit_state& s) {
  RECT r;
  GetClientRect(s.hwnd, &r);
  if (multiline(s)) {
    int lines_shown = std::max(1, static_cast<int>((r.bottom - 2 * kMargin) / font_height(s.font)));
    int line = line_of(s.text, s.caret);
    if (line < s.first_line) s.first_line = line;
    if (line >= s.first_line + lines_shown) s.first_line = line - lines_shown + 1;
    return;
  }
  HGDIOBJ old;
  HDC dc = measuring_dc(s, &old);
  int x = text_width(dc, shown(s, s.text.substr(0, s.caret)));
  SelectObject(dc, old);
  DeleteDC(dc);
  int width = std::max(1, static_cast<int>(r.right - 2 * kMargin));
  if (x < s.scroll_x) s.scroll_x = std::max(0, x - width / 3);
  if (x > s.scroll_x + width) s.scroll_x = x - width + width / 3;
}

void move_caret(edit_state& s, size_t pos, bool extend) {
  s.caret = clamp_pos(s.text, pos);
  if (!extend) s.anchor = s.caret;
  scroll_to_caret(s);
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

void set_sel(edit_state& s, int start, int end) {
  if (start < 0) {
    s.anchor = s.caret;  // -1 removes the selection
  } else {
    size_t a = static_cast<size_t>(start);
    size_t b = end < 0 ? s.text.size() : static_cast<size_t>(end);
    s.anchor = clamp_pos(s.text, a);
    s.caret = clamp_pos(s.text, b);
  }
  scroll_to_caret(s);
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

}  // namespace hb::ctl::edit
