// Dates as variant times: both directions, rounding and range.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace {

SYSTEMTIME st(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME t{};
  t.wYear = y;
  t.wMonth = mo;
  t.wDay = d;
  t.wHour = h;
  t.wMinute = mi;
  t.wSecond = s;
  t.wMilliseconds = ms;
  return t;
}

std::string fields(const SYSTEMTIME& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wMilliseconds);
  return buf;
}

TEST(VariantTime, EdgesBothWays) {
  struct row {
    SYSTEMTIME time;
    double date;
  } rows[] = {
      {st(1899, 12, 30), 0.0},
      {st(1899, 12, 30, 12), 0.5},
      {st(1899, 12, 29, 6), -1.25},  // before the epoch the fraction still counts forward
      {st(1899, 12, 29), -1.0},
      {st(1800, 1, 1, 18), -36522.75},
      {st(100, 1, 1), -657434.0},
      {st(2000, 1, 1), 36526.0},  // midnight
      {st(2000, 1, 1, 23, 59, 59, 999), 36526.0 + 86399999.0 / 86400000.0},
      {st(2000, 2, 29, 6), 36585.25},
      {st(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0},
  };
  for (row& r : rows) {
    double d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&r.time, &d)) << fields(r.time);
    EXPECT_NEAR(d, r.date, 1e-9) << fields(r.time);
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(r.date, &back)) << r.date;
    EXPECT_EQ(fields(back), fields(r.time)) << r.date;
  }
}

TEST(VariantTime, RoundsToTheMillisecondBeforeSplitting) {
  struct row {
    double date;
    const char* want;
  } rows[] = {
      {36526.0 + 86399999.6 / 86400000.0, "2000-01-02 00:00:00.000"},  // rounds up into the next day
      {36526.0 + 86399999.4 / 86400000.0, "2000-01-01 23:59:59.999"},
      {36526.0 + 1.4 / 86400000.0, "2000-01-01 00:00:00.001"},
      {-1.0 - 86399999.6 / 86400000.0, "1899-12-30 00:00:00.000"},  // day -1 at 24:00
      {-0.5, "1899-12-30 12:00:00.000"},
  };
  for (const row& r : rows) {
    SYSTEMTIME t{};
    ASSERT_TRUE(VariantTimeToSystemTime(r.date, &t)) << r.date;
    EXPECT_EQ(fields(t), r.want) << r.date;
  }
  SYSTEMTIME t{};
  ASSERT_TRUE(VariantTimeToSystemTime(36526.0, &t));
  EXPECT_EQ(t.wDayOfWeek, 6);  // 1 January 2000 was a Saturday
}

TEST(VariantTime, OutOfRangeFails) {
  SYSTEMTIME t{};
  EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &t));
  EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &t));
  SYSTEMTIME bad[] = {st(2001, 2, 29), st(2000, 13, 1), st(2000, 1, 1, 24), st(2000, 1, 1, 0, 60),
                      st(2000, 1, 0), st(10000, 1, 1), st(2000, 1, 1, 0, 0, 0, 1000)};
  for (SYSTEMTIME& b : bad) {
    double d = 0;
    EXPECT_FALSE(SystemTimeToVariantTime(&b, &d)) << fields(b);
  }
  SYSTEMTIME two_digit = st(99, 1, 1);
  double d = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&two_digit, &d));  // 1999
  EXPECT_EQ(d, 36161.0);
}

TEST(VariantTime, BstrFromDate) {
  struct row {
    double date;
    ULONG flags;
    const char16_t* want;
  } rows[] = {
      {36526.0, 0, u"1/1/2000"},  // midnight: the date alone
      {36526.75, 0, u"1/1/2000 6:00:00 PM"},
      {36526.0 + 86399999.0 / 86400000.0, 0, u"1/1/2000 11:59:59 PM"},
      {0.0, 0, u"12:00:00 AM"},  // day zero: the time alone
      {0.5, 0, u"12:00:00 PM"},
      {-1.25, 0, u"12/29/1899 6:00:00 AM"},
      {36526.75, VAR_DATEVALUEONLY, u"1/1/2000"},
      {36526.75, VAR_TIMEVALUEONLY, u"6:00:00 PM"},
  };
  for (const row& r : rows) {
    BSTR b = nullptr;
    ASSERT_EQ(VarBstrFromDate(r.date, LOCALE_USER_DEFAULT, r.flags, &b), S_OK) << r.date;
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), r.want) << r.date;
    SysFreeString(b);
  }
  BSTR b = nullptr;
  EXPECT_EQ(VarBstrFromDate(1e9, LOCALE_USER_DEFAULT, 0, &b), E_INVALIDARG);
}

}  // namespace
