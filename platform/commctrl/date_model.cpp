// The date and time picker's value: set and read whole by message (an
// invalid value is refused and changes nothing), kept within the range,
// and changed by the user field by field with DTN_DATETIMECHANGE each time.
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "commctrl/date_picker.h"

namespace hb::cc::dtp {
namespace {

constexpr int kFirstYear = 1601, kLastYear = 9999;

auto key_of(const SYSTEMTIME& t) {
  return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

bool within(const picker_state& s, const SYSTEMTIME& t) {
  if ((s.range_flags & GDTR_MIN) && key_of(t) < key_of(s.range[0])) return false;
  if ((s.range_flags & GDTR_MAX) && key_of(s.range[1]) < key_of(t)) return false;
  return true;
}

SYSTEMTIME clamped(const picker_state& s, SYSTEMTIME t) {
  if ((s.range_flags & GDTR_MIN) && key_of(t) < key_of(s.range[0])) t = s.range[0];
  if ((s.range_flags & GDTR_MAX) && key_of(s.range[1]) < key_of(t)) t = s.range[1];
  return t;
}

void with_weekday(SYSTEMTIME& t) { t.wDayOfWeek = static_cast<WORD>(day_of_week(t.wYear, t.wMonth, t.wDay)); }

int wrap(int v, int low, int high) {
  int span = high - low + 1;
  return low + ((v - low) % span + span) % span;
}

// The value with one field set; the day stays within its month.
SYSTEMTIME with_field(SYSTEMTIME t, part kind, int v) {
  switch (kind) {
    case part::year: t.wYear = static_cast<WORD>(std::clamp(v, kFirstYear, kLastYear)); break;
    case part::month:
    case part::month_name: t.wMonth = static_cast<WORD>(v); break;
    case part::day: t.wDay = static_cast<WORD>(v); break;
    case part::hour12: t.wHour = static_cast<WORD>(v % 12 + (t.wHour >= 12 ? 12 : 0)); break;
    case part::hour24: t.wHour = static_cast<WORD>(v); break;
    case part::minute: t.wMinute = static_cast<WORD>(v); break;
    case part::second: t.wSecond = static_cast<WORD>(v); break;
    case part::ampm: t.wHour = static_cast<WORD>(v ? (t.wHour % 12) + 12 : t.wHour % 12); break;
    default: break;
  }
  t.wDay = static_cast<WORD>(std::min<int>(t.wDay, days_in_month(t.wYear, t.wMonth)));
  return t;
}

// The least and greatest a field takes now (the day: its month's days).
std::pair<int, int> bounds_of(part kind, const SYSTEMTIME& t) {
  switch (kind) {
    case part::year: return {kFirstYear, kLastYear};
    case part::month:
    case part::month_name: return {1, 12};
    case part::day: return {1, days_in_month(t.wYear, t.wMonth)};
    case part::hour12: return {1, 12};
    case part::hour24: return {0, 23};
    case part::minute:
    case part::second: return {0, 59};
    default: return {0, 1};
  }
}

int value_of(part kind, const SYSTEMTIME& t) {
  switch (kind) {
    case part::year: return t.wYear;
    case part::month:
    case part::month_name: return t.wMonth;
    case part::day: return t.wDay;
    case part::hour12: return t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    case part::hour24: return t.wHour;
    case part::minute: return t.wMinute;
    case part::second: return t.wSecond;
    case part::ampm: return t.wHour >= 12 ? 1 : 0;
    default: return 0;
  }
}

const field* selected_field(const picker_state& s) {
  if (s.selected < 0 || s.selected >= static_cast<int>(s.fields.size())) return nullptr;
  return &s.fields[static_cast<size_t>(s.selected)];
}

}  // namespace

bool valid_time(const SYSTEMTIME& t) {
  return t.wYear >= kFirstYear && t.wYear <= kLastYear && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= days_in_month(t.wYear, t.wMonth) && t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 &&
         t.wMilliseconds <= 999;
}

LRESULT set_system_time(picker_state& s, WPARAM flag, const SYSTEMTIME* t) {
  // Only a whole, valid value within the range is taken.
  if (flag != GDT_VALID || !t || !valid_time(*t) || !within(s, *t)) return FALSE;
  s.value = *t;
  with_weekday(s.value);
  s.typed.clear();
  InvalidateRect(s.hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT get_system_time(const picker_state& s, SYSTEMTIME* out) {
  if (!out) return GDT_ERROR;
  *out = s.value;
  return GDT_VALID;
}

LRESULT set_range(picker_state& s, DWORD flags, const SYSTEMTIME* limits) {
  if (!limits) return FALSE;
  if (((flags & GDTR_MIN) && !valid_time(limits[0])) || ((flags & GDTR_MAX) && !valid_time(limits[1]))) return FALSE;
  s.range_flags = flags & (GDTR_MIN | GDTR_MAX);
  s.range[0] = (flags & GDTR_MIN) ? limits[0] : SYSTEMTIME{};
  s.range[1] = (flags & GDTR_MAX) ? limits[1] : SYSTEMTIME{};
  // The value moves into the new range without a notification.
  s.value = clamped(s, s.value);
  with_weekday(s.value);
  InvalidateRect(s.hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT get_range(const picker_state& s, SYSTEMTIME* out) {
  if (out) {
    out[0] = s.range[0];
    out[1] = s.range[1];
  }
  return s.range_flags;
}

void set_format(picker_state& s, const char* format) {
  s.format = format ? format : "";
  s.fields = parse_format(s.format.empty() ? style_format(style(s)) : s.format);
  s.typed.clear();
  s.selected = -1;
  for (size_t i = 0; i < s.fields.size() && s.selected < 0; ++i)
    if (editable(s.fields[i])) s.selected = static_cast<int>(i);
  InvalidateRect(s.hwnd, nullptr, TRUE);
}

void user_change(picker_state& s, SYSTEMTIME t) {
  t = clamped(s, t);
  with_weekday(t);
  if (key_of(t) == key_of(s.value)) return;
  s.value = t;
  InvalidateRect(s.hwnd, nullptr, TRUE);
  NMDATETIMECHANGE nm{};
  nm.dwFlags = GDT_VALID;
  nm.st = s.value;
  cc::notify(s.hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
}

void step_field(picker_state& s, int delta) {
  const field* f = selected_field(s);
  if (!f || !editable(*f)) return;
  s.typed.clear();
  auto [low, high] = bounds_of(f->kind, s.value);
  int v = value_of(f->kind, s.value) + delta;
  // Years run on to the ends; every other field wraps round.
  v = f->kind == part::year ? std::clamp(v, low, high) : wrap(v, low, high);
  user_change(s, with_field(s.value, f->kind, v));
}

void type_char(picker_state& s, char c) {
  const field* f = selected_field(s);
  if (!f || !editable(*f)) return;
  if (f->kind == part::ampm) {
    char lower = static_cast<char>(c | 0x20);
    if (lower == 'a' || lower == 'p') user_change(s, with_field(s.value, part::ampm, lower == 'p'));
    return;
  }
  if (c < '0' || c > '9') return;
  s.typed += c;
  int v = std::atoi(s.typed.c_str());
  if (f->kind == part::year) {
    // A year is taken once its four digits are in.
    if (s.typed.size() >= 4) {
      s.typed.clear();
      user_change(s, with_field(s.value, part::year, v));
    }
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return;
  }
  // Two digits, or one that no second could follow, complete the field;
  // a value past the field's bound (the day: its month's) stops at it.
  auto [low, high] = bounds_of(f->kind, s.value);
  if (s.typed.size() >= 2 || v * 10 > high) s.typed.clear();
  v = std::min(v, high);
  if (v >= low) user_change(s, with_field(s.value, f->kind, v));
}

}  // namespace hb::cc::dtp
