// The time-span, data-size and data-speed fields.
#include "fields/unit_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fields/cell_text.h"
#include "fields/field_options.h"
#include "fields/scalar_fields.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

constexpr double seconds_per_day = 86400.0;

// A span's text from a format of the string table, cut to the request's
// buffer as a bounded format cuts it.
bool put_span(field_value_request* request, const char* format, int days, int h, int m, int s) {
  // The text is built in a local buffer first, so the request's buffer is touched after formatting
  // has succeeded.
  char text[512];
  // The day format takes four numbers and the time format three. The caller must pick the format
  // by the same test, days being non-zero, or the arguments would not match the placeholders.
  const int n = days ? std::snprintf(text, sizeof text, format, days, h, m, s)
                     : std::snprintf(text, sizeof text, format, h, m, s);
  if (n < 0) return false;
  // strlen is used instead of n, because n is the length the full text would have had and may
  // exceed the local buffer. A text_size of 0 would wrap in the subtraction; format_value refuses
  // it beforehand.
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(request->text_size - 1));
  std::memcpy(request->text, text, length);
  request->text[length] = '\0';
  return true;
}

}  // namespace

// Has to run before a span can be displayed: format_value returns false while either format is
// empty.
void timespan_field::load_options() {
  time_format = load_string_resource(IDS_TIMESPAN_TIME);
  day_format = load_string_resource(IDS_TIMESPAN_DAYS);
}

bool timespan_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 8) return false;
  double span;
  std::memcpy(&span, request->value, 8);
  if (is_operand_mode(request->mode)) {
    if (!is_equality(request->mode) && !is_inequality(request->mode)) return true;
    // A span is compared as a date number, since both are doubles counting days.
    return format_date_operand(request, span);
  }
  if (!is_display_mode(request->mode)) return true;
  if (time_format.empty() || day_format.empty() || request->text_size == 0) return false;
  // Whole seconds first: splitting the fraction of a day by repeated
  // products would cut 61 seconds to 00:01:00.
  const double total = std::round(std::fabs(span) * seconds_per_day);
  // Keeps the day count within an int: up to this limit, seconds / 86400 is at most 2147483647.
  if (total > 2147483647.0 * seconds_per_day) return false;
  const long long seconds = static_cast<long long>(total);
  // The parts are computed from the absolute span and each one gets the sign back. A span of -1.5
  // gives 129600 seconds, hence days -1, h -12, m 0 and s 0.
  const int sign = span < 0 ? -1 : 1;
  const int days = sign * static_cast<int>(seconds / 86400);
  const int h = sign * static_cast<int>(seconds / 3600 % 24);
  const int m = sign * static_cast<int>(seconds / 60 % 60);
  const int s = sign * static_cast<int>(seconds % 60);
  // Days of 0 select the three-number format, matching the choice put_span makes.
  return put_span(request, days ? day_format.c_str() : time_format.c_str(), days, h, m, s);
}

// The order is fixed: format_value picks index 0 for bytes, 1 for kilobytes and 2 for megabytes.
void datasize_field::load_unit_texts() {
  unit_texts[0] = load_string_resource(IDS_UNIT_BYTES);
  unit_texts[1] = load_string_resource(IDS_UNIT_KB);
  unit_texts[2] = load_string_resource(IDS_UNIT_MB);
}

void datasize_field::load_options() {
  load_unit_texts();
  const _string unit = read_option_text("SizeUnit", "auto");
  // The comparison is case-sensitive, and a text that matches none of the three names falls back
  // to automatic.
  if (std::strcmp(unit.c_str(), "byte") == 0)
    size_unit = bytes;
  else if (std::strcmp(unit.c_str(), "kbyte") == 0)
    size_unit = kilobytes;
  else if (std::strcmp(unit.c_str(), "mbyte") == 0)
    size_unit = megabytes;
  else
    size_unit = automatic;
}

size_t group_digits(const char* number, char* out, size_t size) {
  // Written from the right end of a work buffer towards its start.
  char work[128];
  size_t at = sizeof work;
  int counted = 0;
  // Each round may write two characters, a digit and a blank, so it goes on while at least two
  // places are free.
  for (size_t i = std::strlen(number); i-- > 0 && at > 1;) {
    const char c = number[i];
    work[--at] = c;
    if (c == '.') {
      // The decimals must not count towards the first group of the whole part: "1024.0" becomes "1
      // 024.0".
      counted = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) && ++counted == 3) {
      counted = 0;
      // No blank is put before the leftmost character, so "123" stays "123".
      if (i > 0) work[--at] = ' ';
    }
  }
  // Size must be at least 1, as size - 1 would wrap for 0. A result that is too long loses its
  // right end.
  const size_t length = std::min(sizeof work - at, size - 1);
  std::memcpy(out, work + at, length);
  out[length] = '\0';
  return length;
}

bool datasize_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length > 4) return false;
  const auto v = static_cast<uint32_t>(zero_extended(request->value, request->value_length));
  if (is_operand_mode(request->mode)) {
    // The operand is signed although the display is unsigned: a stored FFFFFFFF is compared as
    // "=-1" but shown as a count of 4294967295.
    if (is_equality(request->mode)) return put_format(request, "=%d", static_cast<int32_t>(v));
    if (is_inequality(request->mode)) return put_format(request, "<>%d", static_cast<int32_t>(v));
    return true;
  }
  // Units are powers of 1024 here. In automatic mode 1536 has no whole megabyte but one whole
  // kilobyte and reads "1.5" kilobytes, while 1023 stays in bytes as "1 023".
  const double mb = v / 1048576.0;
  const double whole_mb = std::trunc(mb);
  const double kb = (v - whole_mb * 1048576.0) / 1024.0;
  char number[64];
  const _string* unit_text;
  if (size_unit == megabytes || (size_unit == automatic && whole_mb != 0)) {
    std::snprintf(number, sizeof number, "%.1f", mb);
    unit_text = &unit_texts[2];
  } else if (size_unit == kilobytes || (size_unit == automatic && std::trunc(kb) != 0)) {
    std::snprintf(number, sizeof number, "%.1f", v / 1024.0);
    unit_text = &unit_texts[1];
  } else {
    // Unsigned: a count of 2 GB or more is no negative number of bytes.
    std::snprintf(number, sizeof number, "%u", v);
    unit_text = &unit_texts[0];
  }
  char text[128];
  const size_t grouped = group_digits(number, text, sizeof text);
  const size_t unit_length = static_cast<size_t>(unit_text->length());
  // Room for the digits, a blank, the unit and the NUL. The test precedes the first write, so a
  // text that does not fit leaves the buffer untouched.
  if (grouped + 1 + unit_length + 1 > request->text_size) return false;
  std::memcpy(request->text, text, grouped);
  request->text[grouped] = ' ';
  std::memcpy(request->text + grouped + 1, unit_text->c_str(), unit_length + 1);
  return true;
}

void dataspeed_field::load_options() {
  // Calls the shared unit texts and not the base's load_options, so "SizeUnit" is not read and
  // size_unit keeps its automatic default.
  load_unit_texts();
  per_second = load_string_resource(IDS_PER_SECOND);
}

// The base writes the size into the request's buffer and the suffix is appended in place. An
// operand is returned as the base wrote it, because a suffix would spoil the condition.
bool dataspeed_field::format_value(field_value_request* request) {
  if (!datasize_field::format_value(request)) return false;
  if (is_operand_mode(request->mode)) return true;
  const size_t length = std::strlen(request->text);
  const size_t suffix = static_cast<size_t>(per_second.length());
  // On this failure the buffer already holds the size without its suffix, so a caller has to go by
  // the result and not by the text.
  if (length + suffix + 1 > request->text_size) return false;
  std::memcpy(request->text + length, per_second.c_str(), suffix + 1);
  return true;
}
