// Times: system and file times, local times and the tick count.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <windows.h>
#include <hb_testing.h>

namespace {

ULONGLONG value(const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

}  // namespace

struct TimeCase {
  SYSTEMTIME st;  // wDayOfWeek holds the expected weekday
  ULONGLONG filetime;
};

class TimeConversions : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeConversions, SystemTimeAndFileTimeAgree) {
  const auto& c = GetParam();
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
  EXPECT_EQ(value(ft), c.filetime);
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, c.st.wYear);
  EXPECT_EQ(back.wMonth, c.st.wMonth);
  EXPECT_EQ(back.wDay, c.st.wDay);
  EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
  EXPECT_EQ(back.wHour, c.st.wHour);
  EXPECT_EQ(back.wMinute, c.st.wMinute);
  EXPECT_EQ(back.wSecond, c.st.wSecond);
  EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Time, TimeConversions,
    ::testing::Values(TimeCase{{1601, 1, 1, 1, 0, 0, 0, 0}, 0ull},
                      TimeCase{{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
                      TimeCase{{2000, 2, 2, 29, 12, 0, 0, 0}, 125962992000000000ull},
                      TimeCase{{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000ull}));

TEST(Time, InvalidDatesAreRefused) {
  FILETIME ft;
  SYSTEMTIME feb30{2001, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&feb30, &ft));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SYSTEMTIME month13{2001, 13, 0, 1, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&month13, &ft));
  SYSTEMTIME early{1600, 12, 0, 31, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&early, &ft));
  SYSTEMTIME leap1900{1900, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&leap1900, &ft));
  FILETIME huge{0xFFFFFFFF, 0xFFFFFFFF};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &st));
  EXPECT_FALSE(FileTimeToSystemTime(nullptr, &st));
}

TEST(Time, CompareLocalRoundTripAndNow) {
  FILETIME a{1, 0}, b{0, 1};
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
  FILETIME now, local, back;
  GetSystemTimeAsFileTime(&now);
  ASSERT_TRUE(FileTimeToLocalFileTime(&now, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(value(back), value(now));
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_GE(st.wYear, 2024);
  GetLocalTime(&st);
  EXPECT_GE(st.wMonth, 1);
  LARGE_INTEGER f, c1, c2;
  EXPECT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 10000000);
  QueryPerformanceCounter(&c1);
  QueryPerformanceCounter(&c2);
  EXPECT_LE(c1.QuadPart, c2.QuadPart);
}

TEST(Time, TickCountFollowsTheVirtualClock) {
  HbClockSetVirtual(TRUE);
  ULONGLONG t0 = GetTickCount64();
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(t0));
  HbClockAdvance(1500);
  EXPECT_EQ(GetTickCount64(), t0 + 1500);
  HbClockSetVirtual(FALSE);
}

// A date set by a test stands behind the wall-clock functions and runs on
// with the layer's clock.
TEST(WallClock, ATestSetsTheDate) {
  ::setenv("TZ", "CET-1", 1);  // an hour ahead of UTC
  ::tzset();
  HbClockSetVirtual(TRUE);
  SYSTEMTIME set{};
  set.wYear = 2024, set.wMonth = 2, set.wDay = 29, set.wHour = 12, set.wMinute = 30;
  HbSetSystemTime(&set);
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wYear, 2024);
  EXPECT_EQ(utc.wMonth, 2);
  EXPECT_EQ(utc.wDay, 29);
  EXPECT_EQ(utc.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(utc.wHour, 12);
  EXPECT_EQ(utc.wMinute, 30);
  GetLocalTime(&local);
  EXPECT_EQ(local.wYear, 2024);
  EXPECT_EQ(local.wMonth, 2);
  EXPECT_EQ(local.wDay, 29);
  EXPECT_EQ(local.wHour, 13);
  HbClockAdvance(24 * 3600 * 1000);
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wMonth, 3);
  EXPECT_EQ(utc.wDay, 1);
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  SYSTEMTIME back{};
  FileTimeToSystemTime(&ft, &back);
  EXPECT_EQ(back.wDay, 1);
  HbSetSystemTime(nullptr);
  HbClockSetVirtual(FALSE);
  GetSystemTime(&utc);
  time_t now = ::time(nullptr);
  tm machine{};
  ::gmtime_r(&now, &machine);
  EXPECT_EQ(utc.wYear, machine.tm_year + 1900) << "the machine's own clock again";
}
