// The date and time filter: value texts, conditions, saving and loading.
#include "filters/date_time_filter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filters/time_units.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

double date_number(const date_time_parts& m) {
  return variant_date(m.year, m.month, m.day, m.hour, m.minute, m.second);
}

// Days per unit of the periods ending now.
constexpr double unit_days[] = {1.0 / 86400, 1.0 / 1440, 1.0 / 24, 1.0, 7.0};

// The date number as the platform writes it for the user's locale.
std::string date_text(double date) {
  BSTR converted = nullptr;
  // A date that cannot be converted gives an empty text, and the description then shows a blank in
  // its place.
  if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &converted)) || !converted) return {};
  const int length = static_cast<int>(SysStringLen(converted));
  // Four bytes for each UTF-16 unit leave ample room for a multi-byte code page.
  std::string text(static_cast<size_t>(length) * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_ACP, 0, converted, length, text.data(),
                                    static_cast<int>(text.size()), nullptr, nullptr);
  // The BSTR belongs to the caller and is freed after the conversion has read it.
  SysFreeString(converted);
  // With an explicit length no NUL is written, so n is the exact byte count. A failed conversion
  // returns 0 and leaves the text empty.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

std::string formatted(const _string& format, const std::string& a, const std::string& b = {}) {
  // The placeholders in the format already count more than the text they vanish into, so the sum
  // plus a NUL is enough. A format with one placeholder ignores b.
  std::vector<char> text(format.length() + a.size() + b.size() + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), a.c_str(), b.c_str());
  return text.data();
}

}  // namespace

bool date_time_filter::has_values() {
  // build_sql relies on this range check before it uses the unit as an index. The -1 that
  // load_values sets for a missing type counts as no values.
  if (use_last_time) return last_time_type >= time_unit::seconds && last_time_type <= time_unit::today;
  return from.year > 0 && to.year > 0;
}

_string date_time_filter::get_value_text() {
  if (!has_values()) return _string(undefined_text.c_str());
  // Handled before the other units because today has no number to format.
  if (use_last_time && last_time_type == time_unit::today) return load_string_resource(IDS_TODAY);
  if (use_last_time) {
    const time_period period{last_time_value, last_time_type};
    return _string(formatted(load_string_resource(IDS_LAST_PERIOD), format_period(&period).c_str()).c_str());
  }
  return _string(formatted(load_string_resource(IDS_FROM_TO), date_text(date_number(from)),
                           date_text(date_number(to)))
                     .c_str());
}

// A fixed period's start is written rounded down and its end rounded up at
// the sixth decimal, so that a record stamped at either boundary second
// stays inside (rounding to the nearest would drop it).
_string date_time_filter::build_sql() {
  if (!has_values()) return _string("");
  const char* c = column_name();
  // The 512 extra characters hold even the longest "%f" of a finite double, some 316 characters.
  std::vector<char> text(2 * std::strlen(c) + 512);
  // Must come before the general case: unit_days has no entry for today.
  if (use_last_time && last_time_type == time_unit::today) {
    std::snprintf(text.data(), text.size(), "%s <> null and DateValue(%s) = DateValue(Now())", c, c);
  } else if (use_last_time) {
    // A period of 36 hours is 36 / 24 = 1.5 days, so the condition starts 1.500000 days before
    // Now() and ends at Now().
    const double d = last_time_value * unit_days[last_time_type];
    // A period of zero length yields no condition at all. A loaded number that was not finite ends
    // here too, as load_values sets it to 0.
    if (d == 0) return _string("");
    std::snprintf(text.data(), text.size(), "%s > (Now() - CDate(%f)) and %s <= Now()", c, d, c);
  } else {
    // The time 12:00:01 is the fraction 0.5000115..., written as 0.500011 for a start and 0.500012
    // for an end. One step is 0.0864 seconds, too little to let in a neighbouring whole second.
    const double start = std::floor(date_number(from) * 1e6) / 1e6;
    const double end = std::ceil(date_number(to) * 1e6) / 1e6;
    std::snprintf(text.data(), text.size(), " %s >= %f and %s <= %f ", c, start, c, end);
  }
  return _string(text.data());
}

bool date_time_filter::save_values(property_bag& bag) {
  // Both modes are saved whichever is in use, so switching back after a load finds the other
  // settings.
  bag.put_bool("UseLastTime", use_last_time);
  bag.put_int("LastTimeType", last_time_type);
  bag.put_real("LastTimeValue", last_time_value);
  bag.put_string("FromTime", format_moment(from).c_str());
  bag.put_string("ToTime", format_moment(to).c_str());
  return true;
}

bool date_time_filter::load_values(const property_bag& bag) {
  // The defaults work together: an empty text gives the period mode with type -1, which has_values
  // reports as undefined.
  use_last_time = bag.get_bool("UseLastTime", true);
  last_time_type = bag.get_int("LastTimeType", -1);
  last_time_value = bag.get_real("LastTimeValue", 0);
  // "nan" or "inf" would reach the condition as text the database refuses.
  if (!std::isfinite(last_time_value)) last_time_value = 0;
  from = parse_moment(bag.get_string("FromTime", "").c_str());
  to = parse_moment(bag.get_string("ToTime", "").c_str());
  return true;
}

// The numbers are unpadded and in the order parse_moment reads them, for example "2024.3.5.9.7.0".
_string format_moment(const date_time_parts& m) {
  char text[128];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d.%d.%d", m.year, m.month, m.day, m.hour, m.minute,
                m.second);
  return _string(text);
}

date_time_parts parse_moment(const char* text) {
  date_time_parts m;
  // A null or overlong text returns the parts at their defaults instead of failing.
  if (!text || std::strlen(text) > 1022) return m;
  int* parts[] = {&m.year, &m.month, &m.day, &m.hour, &m.minute, &m.second};
  size_t next = 0;
  const std::string whole = text;
  for (size_t start = 0; start <= whole.size() && next < 6;) {
    size_t dot = whole.find('.', start);
    if (dot == std::string::npos) dot = whole.size();
    // An empty stretch between dots uses up no part: "2024..3" gives year 2024 and month 3. Parts
    // that are not reached keep their defaults, and those after the sixth are ignored.
    if (dot > start) *parts[next++] = std::atoi(whole.substr(start, dot - start).c_str());
    // After the last part this is one past the size, which ends the loop.
    start = dot + 1;
  }
  return m;
}
