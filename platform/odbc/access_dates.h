// Access date numbers: days since 30 December 1899, the time as the
// fraction (before that day the days count down while the time counts up:
// -1.25 is 29 December 1899, 6:00).
#pragma once

#include <optional>
#include <string>

namespace hb::odbc {

// The day number of a civil date and time of day.
double date_number(int year, int month, int day, int hour = 0, int minute = 0,
                   int second = 0);
// The calendar date of a whole day number.
void civil_date_of(long day_number, int& year, int& month, int& day);
// "m/d/yyyy [h:m[:s] [AM|PM]]", "yyyy-mm-dd [hh:mm[:ss]]" or a time alone
// "h:m[:s] [AM|PM]" (on 30 December 1899); nullopt otherwise.
std::optional<double> parse_access_date(const std::string& text);
// The same, or ODBC's "yyyy-mm-dd hh:mm:ss.fff", blanks around it allowed.
std::optional<double> parse_access_timestamp(const std::string& text);
// "yyyy-mm-dd hh:mm:ss", as ODBC renders a timestamp; a number outside the
// years 100 to 9999 as the number.
std::string format_access_date(double days);
// The General Date form of the default US settings, as a date joined into a
// text shows: "12/1/2026 8:00:00 AM", the date alone at midnight, the time
// alone on 30 December 1899; a number beyond the years 100 to 9999 as the
// number.
std::string general_date_text(double days);
// The local time now.
double date_number_now();

}  // namespace hb::odbc
