// trim_string: a text without its surrounding blanks.
#include <cstring>

#include "addr_lists/trim_string.h"

_string trim_string(const char* text) {
  _string trimmed;
  if (!text) return trimmed;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const char* begin = text;
  while (blank(*begin)) ++begin;
  const char* end = begin + std::strlen(begin);
  while (end > begin && blank(end[-1])) --end;
  trimmed.assign(begin, static_cast<int32_t>(end - begin) + 1);
  return trimmed;
}
