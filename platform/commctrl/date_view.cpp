// The date and time picker's geometry: the fields laid out from the left
// inside an edit-like border, the drop-down button (or the up-down arrows)
// at the right, and which field the keys change.
#include <algorithm>

#include "commctrl/date_picker.h"

namespace hb::cc::dtp {
namespace {

constexpr int kBorder = 2;
constexpr int kTextLeft = 2;  // between the border and the first field

}  // namespace

bool has_calendar(const picker_state& s) { return !(style(s) & DTS_UPDOWN); }

std::string shown_text(const picker_state& s, size_t i) {
  const field& f = s.fields[i];
  // A year being typed shows its digits until all four are in.
  if (static_cast<int>(i) == s.selected && f.kind == part::year && !s.typed.empty()) return s.typed;
  return field_text(f, s.value);
}

std::string shown_line(const picker_state& s) {
  std::string line;
  for (size_t i = 0; i < s.fields.size(); ++i) line += shown_text(s, i);
  return line;
}

layout layout_of(picker_state& s) {
  layout l;
  RECT cr{};
  GetClientRect(s.hwnd, &cr);
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  l.button = RECT{std::max(kBorder, static_cast<int>(cr.right) - kBorder - bw), kBorder,
                  std::max(kBorder, static_cast<int>(cr.right) - kBorder), std::max(kBorder, static_cast<int>(cr.bottom) - kBorder)};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : cc::default_font());
  int x = kBorder + kTextLeft;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    int w = cc::text_width(dc, shown_text(s, i));
    l.fields.push_back(RECT{x, kBorder, x + w, std::max(kBorder, static_cast<int>(cr.bottom) - kBorder)});
    x += w;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return l;
}

int hit_field(picker_state& s, POINT p) {
  layout l = layout_of(s);
  for (size_t i = 0; i < l.fields.size(); ++i) {
    const RECT& r = l.fields[i];
    if (editable(s.fields[i]) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

void select_field(picker_state& s, int i) {
  if (i < 0 || i >= static_cast<int>(s.fields.size()) || !editable(s.fields[static_cast<size_t>(i)])) return;
  if (i == s.selected) return;
  s.selected = i;
  s.typed.clear();
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

void move_selection(picker_state& s, int direction) {
  for (int i = s.selected + direction; i >= 0 && i < static_cast<int>(s.fields.size()); i += direction) {
    if (editable(s.fields[static_cast<size_t>(i)])) {
      select_field(s, i);
      return;
    }
  }
}

}  // namespace hb::cc::dtp
