// Reading the value forms of a description block.
#include "update/parser/qus_values.h"

#include <cstring>
#include <iterator>

namespace {

// Turns the raw text of one description block into typed values. A key lookup returns a view that
// starts after the "=" and runs to the block's end, and each reader then decides for itself where
// its value stops. The views borrow the block's memory, so that text must outlive them and any
// qus_block built on it. The readers that return bool use false to say that the text does not have
// their form.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_separator(char c) { return c == '\n' || c == '\r' || c == ',' || c == ' '; }

// The value's first line: up to its first CR or LF.
std::string_view first_line(std::string_view value) {
  size_t end = 0;
  while (end < value.size() && value[end] != '\r' && value[end] != '\n') ++end;
  return value.substr(0, end);
}

}  // namespace

// The match is a plain substring search including the "=", so "Exec" does not stop at
// "ExecToFind=", but a key also matches as the tail of a longer one.
std::optional<std::string_view> find_key(std::string_view block, const char* key) {
  std::string pattern = std::string(key) + "=";
  size_t at = block.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  return block.substr(at + pattern.size());
}

// Records the offset of each "=" up to kPlaces, so later lookups compare only the bytes before
// those signs.
qus_block::qus_block(std::string_view block) : block_(block) {
  const char* start = block.data();
  const char* end = start + block.size();
  for (const char* at = start; at < end;) {
    const void* sign = std::memchr(at, '=', static_cast<size_t>(end - at));
    if (!sign) break;
    // Reached only when a 33rd sign exists; exactly 32 signs leave more_ false and the table
    // complete.
    if (count_ == kPlaces) {
      more_ = true;
      break;
    }
    equals_[count_++] = static_cast<size_t>(static_cast<const char*>(sign) - start);
    at = static_cast<const char*>(sign) + 1;
  }
}

std::optional<std::string_view> qus_block::find(const char* key) const {
  const size_t length = std::strlen(key);
  // "key=" first occurs where the first sign follows the key.
  for (size_t i = 0; i < count_; ++i) {
    const size_t sign = equals_[i];
    // The length test keeps the comparison from starting before the block. In "ID=5" the sign is
    // at 2 and the key is 2 long, so the comparison starts at 0 and the value is "5".
    if (sign >= length && std::memcmp(block_.data() + sign - length, key, length) == 0)
      return block_.substr(sign + 1);
  }
  // No recorded sign matched, so a hit found here lies behind the first 32 signs and is still the
  // first occurrence.
  if (more_) return find_key(block_, key);
  return std::nullopt;
}

bool read_number(std::string_view value, uint32_t* out) {
  uint32_t number = 0;
  if (value.size() >= 2 && (value[1] == 'x' || value[1] == 'X')) {
    size_t i = 2;
    if (i >= value.size() || hex_digit(value[i]) < 0) return false;
    // "0x1F" gives 1 * 16 + 15 = 31. Digits beyond 32 bits wrap, as unsigned arithmetic does, and
    // the first other character ends the number.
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
  // The magnitude is gathered unsigned so that "-2147483648" fits: negating it as unsigned avoids
  // signed overflow.
  for (size_t i = 0; i < digits.size() && is_digit(digits[i]); ++i) magnitude = magnitude * 10 + (digits[i] - '0');
  *out = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

bool read_text(std::string_view value, std::string* out) {
  if (!value.empty() && value[0] == '"') {
    // The search starts behind the opening quote. A quoted text may span lines, and there is no
    // escape for a quote inside it.
    size_t end = value.find('"', 1);
    if (end == std::string_view::npos) return false;
    out->assign(value.substr(1, end - 1));
    return true;
  }
  out->assign(first_line(value));
  return true;
}

namespace {

// A decimal number after optional blanks, as the pattern's "%d" reads it.
bool scan_int(std::string_view text, size_t* at, int* out) {
  // Works on a copy of the position, so the caller's stays put when no number follows.
  size_t i = *at;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !is_digit(text[i])) return false;
  long value = 0;
  // Further digits are consumed but ignored once the value reaches 100000000. The largest result
  // is thus 999999999, which fits an int.
  for (; i < text.size() && is_digit(text[i]); ++i)
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  *out = static_cast<int>(negative ? -value : value);
  *at = i;
  return true;
}

}  // namespace

bool read_time(std::string_view value, FILETIME* out) {
  // "%d.%d.%d %d:%d" on the value's first line.
  const std::string_view line = first_line(value);
  int fields[5] = {};
  // The final 0 means that nothing is checked behind the minute, so trailing text on the line is
  // accepted.
  const char after[5] = {'.', '.', ' ', ':', 0};
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    if (!scan_int(line, &at, &fields[i])) return false;
    if (after[i] == ' ') continue;  // the blank before the hour is skipped with it
    if (after[i] && (at >= line.size() || line[at++] != after[i])) return false;
  }
  SYSTEMTIME time = {};
  time.wDay = static_cast<WORD>(fields[0]);
  time.wMonth = static_cast<WORD>(fields[1]);
  time.wYear = static_cast<WORD>(fields[2]);
  time.wHour = static_cast<WORD>(fields[3]);
  time.wMinute = static_cast<WORD>(fields[4]);
  // The ranges are left to this call: a month of 13 parses as a number but is refused here.
  return SystemTimeToFileTime(&time, out) != FALSE;
}

bool read_flag(std::string_view value) {
  // strchr also finds the terminating zero of its string, so a NUL character would count as true
  // without the test before it.
  return !value.empty() && value[0] != '\0' && std::strchr("1TYty", value[0]);
}

std::vector<uint32_t> read_id_list(std::string_view value) {
  // Short lists are gathered on the stack, so that the list is allocated
  // once.
  uint32_t first[16];
  size_t count = 0;
  std::vector<uint32_t> ids;
  size_t i = 0;
  for (;;) {
    while (i < value.size() && is_separator(value[i])) ++i;
    size_t end = i;
    while (end < value.size() && !is_separator(value[end])) ++end;
    uint32_t id = 0;
    // An empty token means that the value has ended. A token counts by its leading digits, so
    // "12abc" adds 12.
    if (i == end || !read_number(value.substr(i, end - i), &id)) break;
    if (count < std::size(first)) {
      first[count++] = id;
    } else {
      // The 17th id moves the sixteen gathered ones into the vector; from then on it is not empty
      // and ids are appended directly.
      if (ids.empty()) ids.assign(first, first + count);
      ids.push_back(id);
    }
    i = end;
  }
  // With sixteen ids or fewer nothing has reached the vector yet, so it is filled here in one
  // allocation.
  if (ids.empty()) ids.assign(first, first + count);
  return ids;
}
