// The date and time field: the user's locale's text, today's as the time alone, and date operands.
#include <cmath>
#include <cstring>

#include "fields/cell_text.h"
#include "fields/field_options.h"
#include "fields/scalar_fields.h"

namespace {

// Whether a date number falls on the local today (whole days truncated
// towards zero on both sides).
bool is_today(double date) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  double today = 0;
  if (!SystemTimeToVariantTime(&now, &today)) return false;
  return std::trunc(today) == std::trunc(date);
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
  int n = WideCharToMultiByte(CP_ACP, 0, converted, static_cast<int>(SysStringLen(converted)), text,
                              sizeof text - 1, nullptr, nullptr);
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
