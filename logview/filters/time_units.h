// Periods of time as the date and time filter and its dialog show them:
// the unit table, the text of a period, and a calendar moment as the
// database's date number.
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/string.h"

namespace time_unit {
constexpr int32_t seconds = 0;
constexpr int32_t minutes = 1;
constexpr int32_t hours = 2;
constexpr int32_t days = 3;
constexpr int32_t weeks = 4;
constexpr int32_t today = 5;
}  // namespace time_unit

// One row per unit; the row with code -1 ends the table.
struct time_unit_row {
  int32_t code;
  UINT singular;  // string id
  UINT plural;    // string id; 0 for none
  int32_t factor; // to the next unit; 0 for none
};
const time_unit_row* time_unit_table();
// The row of a unit; null for a code the table lacks.
const time_unit_row* find_time_unit(int32_t code);

struct time_period {
  double value = 0;
  int32_t unit = time_unit::minutes;
};

// "%g %s" with the unit's singular name for exactly 1 and its plural
// otherwise (a negative value counts as 0); "today" alone for unit 5;
// empty for a missing period or an unknown unit.
_string format_period(const time_period* period);

// Days since 30 December 1899, the time of day as the fraction, as the
// platform converts a system time; 0 for a moment it refuses.
double variant_date(int year, int month, int day, int hour, int minute, int second);
