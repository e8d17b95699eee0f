// Access date numbers: parsing date texts into them and formatting them back.
#include "access_dates.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace hb::odbc {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long days_from_civil(long y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day is the last day of its year; January and
  // February therefore belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero, so the year
  // within the 400-year era stays in 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March as 0. For 30 December the month term is (153 * 9 + 2) / 5
  // = 275, and the result is 304. The -3 wraps in unsigned arithmetic, but the sum comes out
  // right.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 is the distance from 1 March of year 0 to 1970-01-01.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of days_from_civil: the same eras and March-based years, taken apart again. The two
// must keep the same constants to agree.
void civil_from_days(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of the day count first, so that dividing by 365 gives a year from 0 to
  // 399 even on the last day of an era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month 0 is March, so 10 and 11 are January and February; the next line moves those two back
  // into the following calendar year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day 0 of the date numbers, 1899-12-30, as days from 1970-01-01: -25569. Adding it turns a date
// number's day into a civil day, and subtracting it does the reverse.
const long kEpochOffset = days_from_civil(1899, 12, 30);

bool valid(int y, int mo, int d, int h, int mi, int s) {
  static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > mdays[mo - 1]) return false;
  // The table allows 29 days in February, so the leap rule is applied here: 2000 has a 29th, 1900
  // has not.
  if (mo == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
  return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

// Reads an unsigned number of at most max_digits digits.
bool number(const std::string& t, size_t& i, int& out, int max_digits) {
  size_t start = i;
  out = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) &&
         i - start < static_cast<size_t>(max_digits))
    out = out * 10 + (t[i++] - '0');
  // Fails without a digit, and also when a further digit follows the limit, so a longer number is
  // refused rather than split in two.
  return i > start && !(i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])));
}

void blanks(const std::string& t, size_t& i) {
  while (i < t.size() && t[i] == ' ') ++i;
}

}  // namespace

// Noon on 1899-12-31 is 1.5, and 6:00 on 1899-12-29 is -1.25: one day back, with the time added to
// the size of the number. The arguments are not checked here; parse_access_date checks its own
// with valid first.
double date_number(int year, int month, int day, int hour, int minute, int second) {
  const double days = static_cast<double>(days_from_civil(year, month, day) - kEpochOffset);
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before the epoch the day counts down while its time still counts up.
  return days < 0 ? days - time : days + time;
}

void civil_date_of(long day_number, int& year, int& month, int& day) {
  civil_from_days(day_number + kEpochOffset, year, month, day);
}

// Takes year-month-day with dashes, month/day/year with slashes, or a time alone; a time after a
// date is optional. "3/4/2001 2:05 PM" is 4 March at 14:05. Years are taken as written, so one
// below 100 is refused by valid, and so is text left over at the end.
std::optional<double> parse_access_date(const std::string& text) {
  size_t i = 0;
  blanks(text, i);
  int a, b, c, y = 1899, mo = 12, d = 30;
  // Four digits are allowed because this may be a year, a month or an hour; the character after it
  // decides. A number with nothing after it is no date.
  if (!number(text, i, a, 4) || i >= text.size()) return std::nullopt;
  char sep = text[i];
  // A time alone is on the day the numbers count from.
  const bool time_alone = sep == ':';
  if (time_alone) {
    // Goes back to the start, so that the time code below reads the hour again as its own first
    // number.
    i = 0;
    blanks(text, i);
  } else {
    if (sep != '/' && sep != '-') return std::nullopt;
    ++i;
    if (!number(text, i, b, 2) || i >= text.size() || text[i] != sep) return std::nullopt;
    ++i;
    if (!number(text, i, c, 4)) return std::nullopt;
    if (sep == '-') { y = a; mo = b; d = c; }
    else { mo = a; d = b; y = c; }
  }
  int h = 0, mi = 0, s = 0;
  blanks(text, i);
  if (i < text.size()) {
    if (!number(text, i, h, 2) || i >= text.size() || text[i] != ':') return std::nullopt;
    ++i;
    if (!number(text, i, mi, 2)) return std::nullopt;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!number(text, i, s, 2)) return std::nullopt;
    }
    blanks(text, i);
    if (i + 1 < text.size() && std::toupper(static_cast<unsigned char>(text[i + 1])) == 'M') {
      char ap = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      if ((ap != 'A' && ap != 'P') || h < 1 || h > 12) return std::nullopt;
      // 12 AM is hour 0 and 12 PM stays 12; other PM hours move up by 12, so 2 PM becomes 14.
      if (ap == 'A' && h == 12) h = 0;
      if (ap == 'P' && h != 12) h += 12;
      i += 2;
      blanks(text, i);
    }
    if (i != text.size()) return std::nullopt;
  }
  if (!valid(y, mo, d, h, mi, s)) return std::nullopt;
  return date_number(y, mo, d, h, mi, s);
}

// Adds fractions of a second to what parse_access_date reads: the fraction is cut off, the rest is
// parsed, and the fraction is put back as milliseconds.
std::optional<double> parse_access_timestamp(const std::string& text) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return std::nullopt;
  std::string t = text.substr(a, text.find_last_not_of(" \t") - a + 1);
  double fraction = 0;
  const size_t dot = t.rfind('.');
  // A dot counts as a fraction only after the last colon. Any other dot stays in the text, and
  // parse_access_date then refuses it.
  if (dot != std::string::npos && t.find(':') != std::string::npos && dot > t.rfind(':')) {
    const std::string digits = t.substr(dot + 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    fraction = std::strtod(("0." + digits).c_str(), nullptr);
    t.resize(dot);
  }
  auto d = parse_access_date(t);
  if (!d) return std::nullopt;
  // Rounds to whole milliseconds as a part of a day. A fraction of .9996 becomes 1000 ms, and the
  // addition carries it into the next second.
  const double ms = std::round(fraction * 1000) / 86400000.0;
  return *d < 0 ? *d - ms : *d + ms;
}

std::string format_access_date(double days) {
  // A date column may hold any number; one beyond the dates Access keeps
  // (years 100 to 9999, no NaN or infinity) has no calendar date.
  if (!(days > date_number(100, 1, 1) - 1 && days < date_number(9999, 12, 31) + 1)) {
    char buf[64];
    // Writes the shortest text that reads back as the same number. No terminator is written, so
    // the string is built from the two pointers.
    auto r = std::to_chars(buf, buf + sizeof buf, days);
    return std::string(buf, r.ptr);
  }
  // The whole days, and the time of day as the fraction's size on either
  // side of the epoch.
  const double whole = std::trunc(days);
  // The size of the fraction is the time on both sides of day 0: -1.25 gives 21600 seconds, 6:00
  // on 1899-12-29.
  long secs = std::lround(std::fabs(days - whole) * 86400.0);
  long day = static_cast<long>(whole);
  if (secs >= 86400) {
    secs -= 86400;
    day += days < 0 ? -1 : 1;
  }
  int y, m, d;
  civil_from_days(day + kEpochOffset, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02ld:%02ld:%02ld", y, m, d, secs / 3600,
                secs / 60 % 60, secs % 60);
  return buf;
}

// Leaves out the part that says nothing: 2.0 gives "1/1/1900" and 0.25 gives "6:00:00 AM". For 0
// both parts are written, so the result is not empty.
std::string general_date_text(double days) {
  // The condition is negated so that NaN, which fails every comparison, also takes this way out.
  if (!(days > date_number(100, 1, 1) - 1 && days < date_number(9999, 12, 31) + 1))
    return format_access_date(days);
  // Whole seconds, as the form shows them.
  const double whole = std::trunc(days);
  long secs = std::lround(std::fabs(days - whole) * 86400.0);
  long day = static_cast<long>(whole);
  if (secs >= 86400) {
    secs -= 86400;
    day += days < 0 ? -1 : 1;
  }
  char date[32] = "", time[32] = "";
  if (day != 0 || secs == 0) {
    int y, m, d;
    civil_from_days(day + kEpochOffset, y, m, d);
    std::snprintf(date, sizeof date, "%d/%d/%d", m, d, y);
  }
  if (secs != 0 || day == 0) {
    const long h = secs / 3600;
    // Hours 0 and 12 are both shown as 12, and 13 as 1 PM.
    std::snprintf(time, sizeof time, "%ld:%02ld:%02ld %s", h % 12 == 0 ? 12 : h % 12, secs / 60 % 60, secs % 60,
                  h < 12 ? "AM" : "PM");
  }
  if (!*date) return time;
  if (!*time) return date;
  return std::string(date) + " " + time;
}

// Uses local time, to whole seconds; tm counts years from 1900 and months from 0, hence the two
// additions.
double date_number_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return date_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                     tm.tm_sec);
}

}  // namespace hb::odbc
