#include "com/variant_time.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/utf.h"

namespace hb::com {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

const int64_t kEpoch = days_from_civil(1899, 12, 30);

unsigned days_in_month(int64_t y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// Two-digit years as the platform reads them: 0-29 are 2000-2029, 30-99 are 1930-1999.
int64_t full_year(int64_t y) {
  if (y >= 0 && y < 30) return 2000 + y;
  if (y >= 30 && y < 100) return 1900 + y;
  return y;
}

std::optional<double> make_date(int64_t y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
  SYSTEMTIME st{};
  st.wYear = WORD(full_year(y));
  st.wMonth = WORD(mo);
  st.wDay = WORD(d);
  st.wHour = WORD(h);
  st.wMinute = WORD(mi);
  st.wSecond = WORD(s);
  double out = 0;
  if (y < 0 || y > 9999 || !system_time_to_date(st, out)) return std::nullopt;
  return out;
}

}  // namespace

bool date_to_system_time(double date, SYSTEMTIME& st) {
  if (!(date >= kMinDate && date < kMaxDate)) return false;
  double whole = std::trunc(date);
  // Rounded to the millisecond first, so 23:59:59.9996 becomes the next midnight.
  int64_t ms = std::llround(std::fabs(date - whole) * double(kMsPerDay));
  int64_t day = int64_t(whole);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += 1;
  }
  int64_t y;
  unsigned m, d;
  civil_from_days(day + kEpoch, y, m, d);
  if (y > 9999) return false;
  st.wYear = WORD(y);
  st.wMonth = WORD(m);
  st.wDay = WORD(d);
  int64_t unix_days = day + kEpoch;
  st.wDayOfWeek = WORD(((unix_days % 7) + 7 + 4) % 7);  // 1 January 1970 was a Thursday
  st.wHour = WORD(ms / 3600000);
  st.wMinute = WORD(ms / 60000 % 60);
  st.wSecond = WORD(ms / 1000 % 60);
  st.wMilliseconds = WORD(ms % 1000);
  return true;
}

bool system_time_to_date(const SYSTEMTIME& st, double& date) {
  int64_t y = full_year(st.wYear);
  if (y < 100 || y > 9999 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > days_in_month(y, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  int64_t days = days_from_civil(y, st.wMonth, st.wDay) - kEpoch;
  double frac = double(((int64_t(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds) /
                double(kMsPerDay);
  // Before the epoch the fraction still counts forward from midnight.
  date = days >= 0 ? double(days) + frac : double(days) - frac;
  return true;
}

std::optional<std::string> format_date(double date, ULONG flags) {
  SYSTEMTIME st{};
  if (!date_to_system_time(date, st)) return std::nullopt;
  char day_text[32], time_text[32];
  std::snprintf(day_text, sizeof day_text, "%u/%u/%u", st.wMonth, st.wDay, st.wYear);
  unsigned hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
  std::snprintf(time_text, sizeof time_text, "%u:%02u:%02u %s", hour12, st.wMinute, st.wSecond,
                st.wHour < 12 ? "AM" : "PM");
  if (flags & VAR_DATEVALUEONLY) return std::string(day_text);
  if (flags & VAR_TIMEVALUEONLY) return std::string(time_text);
  bool no_day = std::trunc(date) == 0;
  bool no_time = st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0;
  if (no_day) return std::string(time_text);
  if (no_time) return std::string(day_text);
  return std::string(day_text) + " " + time_text;
}

std::optional<double> parse_date(std::string_view text) {
  // Tokens: numbers with the separator that follows each, and AM/PM.
  std::vector<int64_t> nums;
  std::vector<char> seps;
  int ampm = 0;  // 1 AM, 2 PM
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skip_blanks();
  while (i < text.size()) {
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      int64_t v = 0;
      size_t start = i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 6)
        v = v * 10 + (text[i++] - '0');
      nums.push_back(v);
      seps.push_back(i < text.size() ? text[i] : '\0');
      if (i < text.size() && (text[i] == '/' || text[i] == '-' || text[i] == ':' || text[i] == 'T'))
        ++i;
      skip_blanks();
    } else if (text.size() - i >= 2 && (std::toupper(c) == 'A' || std::toupper(c) == 'P') &&
               std::toupper(static_cast<unsigned char>(text[i + 1])) == 'M' && !ampm) {
      ampm = std::toupper(c) == 'A' ? 1 : 2;
      i += 2;
      skip_blanks();
    } else {
      return std::nullopt;
    }
  }
  // The time part begins with the first number followed by ":".
  size_t date_count = nums.size();
  for (size_t k = 0; k < nums.size(); ++k)
    if (seps[k] == ':') {
      date_count = k;
      break;
    }
  unsigned h = 0, mi = 0, s = 0;
  size_t time_count = nums.size() - date_count;
  if (date_count != 0 && date_count != 3) return std::nullopt;
  if (time_count == 1 || time_count > 3) return std::nullopt;
  if (time_count >= 2) {
    h = unsigned(nums[date_count]);
    mi = unsigned(nums[date_count + 1]);
    s = time_count == 3 ? unsigned(nums[date_count + 2]) : 0;
    if (ampm) {
      if (h < 1 || h > 12) return std::nullopt;
      h = (h % 12) + (ampm == 2 ? 12 : 0);
    }
  } else if (ampm) {
    return std::nullopt;
  }
  if (date_count == 0) {
    if (time_count == 0) return std::nullopt;
    return make_date(1899, 12, 30, h, mi, s);
  }
  bool iso = seps[0] == '-' && nums[0] >= 100;
  int64_t y = iso ? nums[0] : nums[2];
  unsigned mo = unsigned(iso ? nums[1] : nums[0]);
  unsigned d = unsigned(iso ? nums[2] : nums[1]);
  return make_date(y, mo, d, h, mi, s);
}

}  // namespace hb::com

INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return FALSE;
  return hb::com::date_to_system_time(vtime, *lpSystemTime) ? TRUE : FALSE;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime) {
  if (!lpSystemTime || !pvtime) return FALSE;
  return hb::com::system_time_to_date(*lpSystemTime, *pvtime) ? TRUE : FALSE;
}

HRESULT VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut) {
  if (!pbstrOut) return E_INVALIDARG;
  *pbstrOut = nullptr;
  auto text = hb::com::format_date(dateIn, dwFlags);
  if (!text) return E_INVALIDARG;
  std::u16string wide = hb::widen(*text);
  *pbstrOut = SysAllocStringLen(wide.data(), UINT(wide.size()));
  return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}
