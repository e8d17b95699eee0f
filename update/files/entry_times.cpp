// Archive entry times as file times and keys, and the system's error texts.
#include <cstdio>

#include "update/files/files_internal.h"

FILETIME entry_file_time(const tm_unz& time) {
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(time.tm_year);
  local.wMonth = static_cast<WORD>(time.tm_mon + 1);
  local.wDay = static_cast<WORD>(time.tm_mday);
  local.wHour = static_cast<WORD>(time.tm_hour);
  local.wMinute = static_cast<WORD>(time.tm_min);
  local.wSecond = static_cast<WORD>(time.tm_sec);
  FILETIME local_time = {}, system_time = {};
  SystemTimeToFileTime(&local, &local_time);
  LocalFileTimeToFileTime(&local_time, &system_time);
  return system_time;
}

std::string entry_time_key(const tm_unz& time) {
  char text[32];
  snprintf(text, sizeof text, "%02u%02u%02u_%02u%02u%02u", time.tm_year % 100, time.tm_mon + 1,
           time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

std::string system_message(DWORD error) {
  char text[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                 sizeof text, nullptr);
  std::string message(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

bool is_in_use_error(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}
