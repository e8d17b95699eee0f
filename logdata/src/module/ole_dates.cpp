// OLE dates as the engine writes them.
#include "module/ole_dates.h"

#include <ctime>

#include <windows.h>

_string ole_date_text(double date) {
  SYSTEMTIME st{};
  VariantTimeToSystemTime(date, &st);
  char text[64];
  snprintf_z(text, sizeof text, "%d/%d/%d %d:%d:%d", st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute, st.wSecond);
  return _string(text);
}

double ole_date_now() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  double date = 0.0;
  SystemTimeToVariantTime(&st, &date);
  return date;
}

_string local_time_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64] = {};
  std::strftime(text, sizeof text, "%d-%m-%y %H:%M:%S", &local);
  return _string(text);
}
