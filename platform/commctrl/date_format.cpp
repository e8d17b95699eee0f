// The date and time picker's formats: the fields of a format string (the
// platform's letters d, M, y, h, H, m, s, t and quoted literals), the text
// of each field, and the calendar arithmetic the picker needs.
#include <cstdio>

#include "commctrl/date_picker.h"

namespace hb::cc::dtp {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// digits is a minimum width, not a limit: 7 gives "07" with 2 and "7" with 1, while 12 gives "12"
// with either.
std::string number(int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, digits >= 2 ? "%02d" : "%d", value);
  return buf;
}

// Turns a letter and its run length into a kind and a normalised size. One or two d or M mean a
// number, three a short name, four or more the full name, so "MMMMM" becomes a month name of size
// 4.
field value_field(char letter, int run) {
  field f;
  switch (letter) {
    case 'd':
      f.kind = run <= 2 ? part::day : part::weekday;
      break;
    case 'M':
      f.kind = run <= 2 ? part::month : part::month_name;
      break;
    case 'y':
      f.kind = part::year;
      // Three or more y all mean the full year; one and two keep their own sizes for field_text.
      run = run >= 3 ? 4 : run;
      break;
    case 'h': f.kind = part::hour12; break;
    case 'H': f.kind = part::hour24; break;
    case 'm': f.kind = part::minute; break;
    case 's': f.kind = part::second; break;
    case 't': f.kind = part::ampm; break;
  }
  f.size = f.kind == part::year ? run : (f.kind == part::weekday || f.kind == part::month_name ? (run >= 4 ? 4 : 3) : (run >= 2 ? 2 : 1));
  return f;
}

// Joins fixed text to a literal just before it, so " - " between two fields, read as three
// separate runs, ends up as one field. Empty text adds nothing.
void add_literal(std::vector<field>& out, const std::string& text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == part::literal) {
    out.back().literal += text;
    return;
  }
  field f;
  f.literal = text;
  out.push_back(f);
}

}  // namespace

// Works through the string run by run: "M/d/yyyy" gives month of size 1, "/", day of size 1, "/"
// and year of size 4, five fields in all.
std::vector<field> parse_format(const std::string& format) {
  std::vector<field> out;
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    if (c == '\'') {
      // Quoted text; two quotes inside stand for one.
      std::string text;
      size_t k = i + 1;
      for (; k < format.size(); ++k) {
        if (format[k] != '\'') {
          text += format[k];
        } else if (k + 1 < format.size() && format[k + 1] == '\'') {
          text += '\'';
          ++k;
        } else {
          break;
        }
      }
      add_literal(out, text);
      // Steps past the closing quote. If there is none, the text runs to the end of the format and
      // i passes format.size(), which ends the loop.
      i = k + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    // Case counts, as M is the month and m the minute. Characters other than these eight letters
    // stand for themselves.
    if (std::string("dMyhHmst").find(c) != std::string::npos) out.push_back(value_field(c, static_cast<int>(run)));
    else add_literal(out, format.substr(i, run));
    i += run;
  }
  return out;
}

std::string style_format(DWORD style) {
  // The styles share bits, so each combined one is compared as a whole: DTS_TIMEFORMAT contains
  // the DTS_UPDOWN bit, and the century format contains the DTS_LONGDATEFORMAT bit and so must be
  // tested before it.
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "h:mm:ss tt";  // as a variant date shows a time
  if ((style & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return "M/d/yyyy";
  if (style & DTS_LONGDATEFORMAT) return "dddd, MMMM d, yyyy";
  return "M/d/yyyy";  // month/day/year, as a variant date shows a day
}

std::string field_text(const field& f, const SYSTEMTIME& t) {
  // Hours 0 and 12 both show as 12; 13 shows as 1.
  int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
  switch (f.kind) {
    case part::literal: return f.literal;
    case part::year:
      // For 2024 size 1 gives "4", size 2 gives "24" and size 4 gives "2024".
      if (f.size == 1) return number(t.wYear % 10, 1);
      if (f.size == 2) return number(t.wYear % 100, 2);
      return number(t.wYear, 1);
    case part::month: return number(t.wMonth, f.size);
    case part::month_name: {
      std::string name = month_name(t.wMonth);
      return f.size >= 4 ? name : name.substr(0, 3);
    }
    case part::day: return number(t.wDay, f.size);
    case part::weekday: {
      // Worked out from the date, so the text does not depend on wDayOfWeek being filled in.
      std::string name = kWeekdays[day_of_week(t.wYear, t.wMonth, t.wDay)];
      return f.size >= 4 ? name : name.substr(0, 3);
    }
    case part::hour12: return number(hour12, f.size);
    case part::hour24: return number(t.wHour, f.size);
    case part::minute: return number(t.wMinute, f.size);
    case part::second: return number(t.wSecond, f.size);
    case part::ampm: return std::string(t.wHour < 12 ? "AM" : "PM").substr(0, f.size >= 2 ? 2 : 1);
  }
  return std::string();
}

// The weekday follows from the date and cannot be set by itself, so set_format passes over it when
// it picks the first selected field, and stepping and typing ignore it.
bool editable(const field& f) { return f.kind != part::literal && f.kind != part::weekday; }

const char* month_name(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

// Centuries are leap years only when divisible by 400: February has 29 days in 2000 and 28 in
// 1900. A month outside 1 to 12 has 0 days.
int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Gregorian weekday, 0 for Sunday. January and February count with the year before, so a leap day
// affects only the dates after it. For 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518
// % 7 = 5, a Friday.
int day_of_week(int year, int month, int day) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + offsets[(month + 11) % 12] + day) % 7;
}

}  // namespace hb::cc::dtp
