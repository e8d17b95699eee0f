// Reading the value forms of a description block.
#include "update/parser/qus_values.h"

#include <cstdio>
#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_separator(char c) { return c == '\n' || c == '\r' || c == ',' || c == ' '; }

}  // namespace

std::optional<std::string_view> find_key(std::string_view block, const char* key) {
  std::string pattern = std::string(key) + "=";
  size_t at = block.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  return block.substr(at + pattern.size());
}

bool read_number(std::string_view value, uint32_t* out) {
  uint32_t number = 0;
  if (value.size() >= 2 && (value[1] == 'x' || value[1] == 'X')) {
    size_t i = 2;
    if (i >= value.size() || hex_digit(value[i]) < 0) return false;
    for (; i < value.size() && hex_digit(value[i]) >= 0; ++i) number = number * 16 + hex_digit(value[i]);
  } else {
    if (value.empty() || !is_digit(value[0])) return false;
    for (size_t i = 0; i < value.size() && is_digit(value[i]); ++i) number = number * 10 + (value[i] - '0');
  }
  *out = number;
  return true;
}

bool read_decimal(std::string_view value, int32_t* out) {
  bool negative = !value.empty() && value[0] == '-';
  uint32_t magnitude = 0;
  std::string_view digits = negative ? value.substr(1) : value;
  if (digits.empty() || !is_digit(digits[0])) return false;
  for (size_t i = 0; i < digits.size() && is_digit(digits[i]); ++i) magnitude = magnitude * 10 + (digits[i] - '0');
  *out = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

bool read_text(std::string_view value, std::string* out) {
  if (!value.empty() && value[0] == '"') {
    size_t end = value.find('"', 1);
    if (end == std::string_view::npos) return false;
    out->assign(value.substr(1, end - 1));
    return true;
  }
  size_t end = value.find_first_of("\r\n");
  out->assign(value.substr(0, end));
  return true;
}

bool read_time(std::string_view value, FILETIME* out) {
  char line[64] = {};
  std::string_view first = value.substr(0, value.find_first_of("\r\n"));
  std::memcpy(line, first.data(), first.size() < sizeof line - 1 ? first.size() : sizeof line - 1);
  SYSTEMTIME time = {};
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
  if (std::sscanf(line, "%d.%d.%d %d:%d", &day, &month, &year, &hour, &minute) != 5) return false;
  time.wDay = static_cast<WORD>(day);
  time.wMonth = static_cast<WORD>(month);
  time.wYear = static_cast<WORD>(year);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  return SystemTimeToFileTime(&time, out) != FALSE;
}

bool read_flag(std::string_view value) {
  return !value.empty() && value[0] != '\0' && std::strchr("1TYty", value[0]);
}

std::vector<uint32_t> read_id_list(std::string_view value) {
  std::vector<uint32_t> ids;
  size_t i = 0;
  for (;;) {
    while (i < value.size() && is_separator(value[i])) ++i;
    size_t end = i;
    while (end < value.size() && !is_separator(value[end])) ++end;
    uint32_t id = 0;
    if (i == end || !read_number(value.substr(i, end - i), &id)) return ids;
    ids.push_back(id);
    i = end;
  }
}
