// The date and time field: the user's locale's text, today's as the time alone, and date operands.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fields/cell_text.h"
#include "fields/field_options.h"
#include "fields/scalar_fields.h"

namespace {

constexpr ULONGLONG ticks_per_second = 10000000;  // 100 ns units
constexpr ULONGLONG ticks_per_day = 86400 * ticks_per_second;

ULONGLONG system_now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The local today as a whole date number. Reading the local time costs a
// time-zone conversion, far more than a cell, so the day is kept until a
// second before the local midnight, and never longer than an hour (the
// zone's offset may change); a clock set back reads it again.
double local_today() {
  static double day = 0;
  static ULONGLONG read_at = 0;
  static ULONGLONG valid_until = 0;
  const ULONGLONG now = system_now();
  if (now >= read_at && now < valid_until) return day;
  SYSTEMTIME local{};
  GetLocalTime(&local);
  double today = 0;
  if (!SystemTimeToVariantTime(&local, &today)) return 0;
  day = std::trunc(today);
  const double left = (day + 1 - today) * static_cast<double>(ticks_per_day);
  const ULONGLONG rest =
      left > ticks_per_second ? static_cast<ULONGLONG>(left) - ticks_per_second : 0;
  read_at = now;
  valid_until = now + std::min<ULONGLONG>(rest, 3600 * ticks_per_second);
  return day;
}

// Whether a date number falls on the local today (whole days truncated
// towards zero on both sides).
bool is_today(double date) {
  const double today = local_today();
  return today != 0 && today == std::trunc(date);
}

}  // namespace

void datetime_field::load_options() {
  show_short_today_date = read_option_flag("ShowShortTodayDate", true);
}

bool datetime_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 8) return false;
  double date;
  std::memcpy(&date, request->value, 8);
  if (is_operand_mode(request->mode)) return format_date_operand(request, date);
  if (!is_display_mode(request->mode)) return false;
  const ULONG flags = show_short_today_date && is_today(date) ? VAR_TIMEVALUEONLY : 0;
  BSTR converted = nullptr;
  if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, flags, &converted)) || !converted)
    return false;
  char text[256];
  const UINT length = SysStringLen(converted);
  int n = 0;
  // Dates are mostly plain ASCII, which every code page keeps as it is.
  while (static_cast<UINT>(n) < length && n < static_cast<int>(sizeof text) - 1 &&
         converted[n] < 0x80) {
    text[n] = static_cast<char>(converted[n]);
    ++n;
  }
  if (static_cast<UINT>(n) < length)
    n = WideCharToMultiByte(CP_ACP, 0, converted, static_cast<int>(length), text, sizeof text - 1,
                            nullptr, nullptr);
  SysFreeString(converted);
  if (n <= 0) return false;
  return put_text(request, text, static_cast<size_t>(n));
}

bool format_date_operand(field_value_request* request, double date) {
  const char* prefix;
  if (custom_field_info::is_equality(request->mode))
    prefix = "=";
  else if (custom_field_info::is_inequality(request->mode))
    prefix = "<>";
  else
    return false;
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(date, &t)) return false;
  return put_format(request, "%s#%d/%d/%d %d:%d:%d#", prefix, t.wMonth, t.wDay, t.wYear, t.wHour,
                    t.wMinute, t.wSecond);
}
