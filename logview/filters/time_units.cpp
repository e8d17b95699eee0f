// Time units: the unit table, period texts and date numbers.
#include "filters/time_units.h"

#include <cstdio>
#include <string>

#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Holds the table of time units, writes periods as text and turns calendar parts into a date
// number. Lookups walk the table to its -1 row, which must therefore stay last, and format_period
// takes its singular or plural name from the row found.
constexpr time_unit_row units[] = {
    {time_unit::seconds, IDS_SECOND, IDS_SECONDS, 60},
    {time_unit::minutes, IDS_MINUTE, IDS_MINUTES, 60},
    {time_unit::hours, IDS_HOUR, IDS_HOURS, 24},
    {time_unit::days, IDS_DAY, IDS_DAYS, 7},
    {time_unit::weeks, IDS_WEEK, IDS_WEEKS, 0},
    {time_unit::today, IDS_TODAY, 0, 0},
    {-1, 0, 0, 0},
};

}  // namespace

const time_unit_row* time_unit_table() {
  return units;
}

const time_unit_row* find_time_unit(int32_t code) {
  for (const time_unit_row* row = units; row->code != -1; ++row)
    if (row->code == code) return row;
  return nullptr;
}

_string format_period(const time_period* period) {
  const time_unit_row* row = period ? find_time_unit(period->unit) : nullptr;
  if (!row) return _string("");
  // This row has no plural name and takes no count, so it returns before the value is used.
  if (row->code == time_unit::today) return load_string_resource(row->singular);
  // Negative values count as 0. Only exactly 1 takes the singular, so 0 and 1.5 both take the
  // plural.
  const double value = period->value < 0 ? 0 : period->value;
  const _string name = load_string_resource(value == 1 ? row->singular : row->plural);
  char text[512];
  std::snprintf(text, sizeof text, "%g %s", value, name.c_str());
  return _string(text);
}

double variant_date(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME moment{};
  moment.wYear = static_cast<WORD>(year);
  moment.wMonth = static_cast<WORD>(month);
  moment.wDay = static_cast<WORD>(day);
  moment.wHour = static_cast<WORD>(hour);
  moment.wMinute = static_cast<WORD>(minute);
  moment.wSecond = static_cast<WORD>(second);
  double date = 0;
  // A date the system cannot convert gives 0, which is also the number of 30 December 1899.
  if (!SystemTimeToVariantTime(&moment, &date)) return 0;
  return date;
}
