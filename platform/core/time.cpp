// Time: ticks from the layer's clock, wall-clock time and FILETIME/SYSTEMTIME
// conversions (FILETIME counts 100 ns since 1601-01-01 UTC).
#include <time.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include <hb_testing.h>

#include "core/clock.h"
#include "core/handles.h"

namespace hb {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays1601 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date (and back).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint64_t ft_value(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

void set_ft(FILETIME& ft, uint64_t v) {
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// A wall-clock time a test set (HbSetSystemTime): from then on the time
// runs with the layer's clock, so a virtual clock holds the date still.
struct set_wall_clock {
  std::mutex lock;
  bool set = false;
  uint64_t filetime = 0;
  uint64_t at_ms = 0;
};
set_wall_clock& wall_clock() {
  static auto* w = new set_wall_clock;
  return *w;
}

uint64_t now_filetime() {
  {
    set_wall_clock& w = wall_clock();
    std::lock_guard<std::mutex> g(w.lock);
    if (w.set) return w.filetime + (clock_now_ms() - w.at_ms) * 10000;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec + kEpochDays1601 * 86400) * kTicksPerSecond +
         static_cast<uint64_t>(ts.tv_nsec / 100);
}

// The local zone's offset from UTC at a FILETIME, in seconds.
long utc_offset_at(uint64_t filetime) {
  time_t t = static_cast<time_t>(filetime / kTicksPerSecond) - kEpochDays1601 * 86400;
  tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

void to_systemtime(uint64_t v, SYSTEMTIME& st) {
  int64_t days = static_cast<int64_t>(v / kTicksPerDay);
  uint64_t rest = v % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  civil_from_days(days - kEpochDays1601, y, m, d);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
  st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
}

// The local zone's current offset from UTC in seconds.
long current_utc_offset() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace

// FILETIME of a POSIX time (for the file functions).
FILETIME filetime_from_timespec(const timespec& ts) {
  FILETIME ft;
  set_ft(ft, static_cast<uint64_t>(ts.tv_sec + kEpochDays1601 * 86400) * kTicksPerSecond +
                 static_cast<uint64_t>(ts.tv_nsec / 100));
  return ft;
}

timespec timespec_from_filetime(const FILETIME& ft) {
  uint64_t v = ft_value(ft);
  timespec ts;
  ts.tv_sec = static_cast<time_t>(v / kTicksPerSecond) - kEpochDays1601 * 86400;
  ts.tv_nsec = static_cast<long>(v % kTicksPerSecond) * 100;
  return ts;
}

}  // namespace hb

using namespace hb;

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(clock_now_ms()); }
ULONGLONG WINAPI GetTickCount64(void) { return clock_now_ms(); }

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* f) {
  if (!f) return fail(ERROR_NOACCESS, FALSE);
  f->QuadPart = kTicksPerSecond;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* c) {
  if (!c) return fail(ERROR_NOACCESS, FALSE);
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  c->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
  return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (ft) set_ft(*ft, now_filetime());
}

void WINAPI GetSystemTime(LPSYSTEMTIME st) {
  if (st) to_systemtime(now_filetime(), *st);
}

void WINAPI GetLocalTime(LPSYSTEMTIME st) {
  if (!st) return;
  uint64_t now = now_filetime();
  int64_t v = static_cast<int64_t>(now);
  to_systemtime(static_cast<uint64_t>(v + static_cast<int64_t>(utc_offset_at(now)) * kTicksPerSecond), *st);
}

void HbSetSystemTime(const SYSTEMTIME* utc) {
  FILETIME ft{};
  if (utc && !SystemTimeToFileTime(utc, &ft)) return;
  set_wall_clock& w = wall_clock();
  std::lock_guard<std::mutex> g(w.lock);
  w.set = utc != nullptr;
  w.filetime = ft_value(ft);
  w.at_ms = clock_now_ms();
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st) return fail(ERROR_NOACCESS, FALSE);
  uint64_t v = ft_value(*ft);
  if (v > 0x7FFFFFFFFFFFFFFFull) return fail(ERROR_INVALID_PARAMETER, FALSE);
  to_systemtime(v, *st);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (!st || !ft) return fail(ERROR_NOACCESS, FALSE);
  static const unsigned days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  unsigned dim = days_in[st->wMonth - 1] + (st->wMonth == 2 && leap(st->wYear) ? 1 : 0);
  if (st->wDay > dim) return fail(ERROR_INVALID_PARAMETER, FALSE);
  int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay) + kEpochDays1601;
  uint64_t v = static_cast<uint64_t>(days) * kTicksPerDay +
               ((st->wHour * 3600ull + st->wMinute * 60ull + st->wSecond) * 1000ull + st->wMilliseconds) * 10000ull;
  set_ft(*ft, v);
  return TRUE;
}

// Both directions use the zone's offset of now, as the platform does.
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
  if (!ft || !local) return fail(ERROR_NOACCESS, FALSE);
  set_ft(*local, ft_value(*ft) + static_cast<int64_t>(current_utc_offset()) * kTicksPerSecond);
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft) {
  if (!ft || !local) return fail(ERROR_NOACCESS, FALSE);
  set_ft(*ft, ft_value(*local) - static_cast<int64_t>(current_utc_offset()) * kTicksPerSecond);
  return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  if (!a || !b) return 0;
  uint64_t x = ft_value(*a), y = ft_value(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi) {
  if (!tzi) return fail(ERROR_NOACCESS, TIME_ZONE_ID_INVALID);
  std::memset(tzi, 0, sizeof *tzi);
  tzi->Bias = static_cast<LONG>(-current_utc_offset() / 60);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const char* zone = local.tm_zone ? local.tm_zone : "UTC";
  for (int i = 0; zone[i] && i < 31; ++i) tzi->StandardName[i] = static_cast<WCHAR>(zone[i]);
  return TIME_ZONE_ID_UNKNOWN;
}
