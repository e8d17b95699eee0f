// Values as Access types them where SQLite would keep or compute another
// kind: what a date, number or GUID column takes, and the functions whose
// SQLite namesakes answer otherwise (InStr, Hex, Log, Time, CLng).
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "access_dates.h"
#include "access_numbers.h"
#include "driver.h"
#include "unicode_case.h"

namespace hb::odbc {
namespace {

void mismatch(sqlite3_context* c) { sqlite3_result_error(c, kValueMismatch, -1); }
void overflow(sqlite3_context* c) { sqlite3_result_error(c, "Numeric value out of range (overflow)", -1); }

std::string text_arg(sqlite3_value* v) {
  return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
}

// A number written into a DOUBLE or REAL column: a text that spells a
// number is that number, any other text is refused, and an infinity (a
// result beyond the largest double) is an overflow, never stored.
void real_written(sqlite3_context* c, int, sqlite3_value** a) {
  switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL:
    case SQLITE_INTEGER: return sqlite3_result_value(c, a[0]);
    case SQLITE_FLOAT:
      if (!std::isfinite(sqlite3_value_double(a[0]))) return overflow(c);
      return sqlite3_result_value(c, a[0]);
    case SQLITE_TEXT: {
      cell_value v;
      v.type = SQLITE_TEXT;
      v.bytes = text_arg(a[0]);
      const auto n = number_of(v);
      if (!n) return mismatch(c);
      return n->type == SQLITE_INTEGER ? sqlite3_result_int64(c, n->i) : sqlite3_result_double(c, n->d);
    }
    default: return mismatch(c);
  }
}

// A date written into a DATETIME column: a date text (the dialect's forms
// or ODBC's) or a number text is that day number; any other text is refused.
void date_written(sqlite3_context* c, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) != SQLITE_TEXT) return real_written(c, n, a);
  const std::string text = text_arg(a[0]);
  if (const auto d = parse_access_timestamp(text)) return sqlite3_result_double(c, *d);
  real_written(c, n, a);
}

// A GUID written into a GUID column: a GUID text in any case, with or
// without braces, kept as the column keeps its keys; any other value is refused.
void guid_written(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  if (sqlite3_value_type(a[0]) != SQLITE_TEXT) return mismatch(c);
  const auto bytes = guid_bytes_from_text(text_arg(a[0]));
  if (!bytes) return mismatch(c);
  const std::string text = guid_text_from_bytes(reinterpret_cast<const unsigned char*>(bytes->data()));
  sqlite3_result_text(c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The argument as a number; nullopt for NULL (no error) and for a value
// that is none (with Data type mismatch).
std::optional<cell_value> number_arg(sqlite3_context* c, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
  auto n = number_of(value_from_sqlite(v));
  if (!n) mismatch(c);
  return n;
}

// CLng: a number or a text that spells one whole, rounded half to even;
// a text with anything else ("12abc") is refused.
void clng(sqlite3_context* c, int, sqlite3_value** a) {
  const auto n = number_arg(c, a[0]);
  if (!n) return;
  const double r = n->type == SQLITE_INTEGER ? static_cast<double>(n->i) : std::nearbyint(n->d);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return sqlite3_result_error(c, "Overflow", -1);
  sqlite3_result_int64(c, static_cast<sqlite3_int64>(r));
}

// The text with every letter case-folded, one code point for one.
std::string folded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0, len = 0; i < s.size(); i += len)
    append_utf8(out, fold_case(next_code_point(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i, len)));
  return out;
}

// The character positions (from 1) of a UTF-8 text's code points, by byte offset.
size_t characters_before(std::string_view s, size_t byte) {
  size_t count = 0;
  for (size_t i = 0, len = 0; i < byte && i < s.size(); i += len, ++count)
    next_code_point(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i, len);
  return count;
}

// InStr([start,] text, sought): the position of sought in text at or after
// start, comparing texts as the dialect does, ignoring case; 0 when absent.
void instr(sqlite3_context* c, int n, sqlite3_value** a) {
  for (int i = 0; i < n; ++i)
    if (sqlite3_value_type(a[i]) == SQLITE_NULL) return sqlite3_result_null(c);
  long long start = 1;
  if (n == 3) {
    const auto s = number_arg(c, a[0]);
    if (!s) return;
    start = s->type == SQLITE_INTEGER ? s->i : static_cast<long long>(std::nearbyint(s->d));
    if (start < 1) return sqlite3_result_error(c, "Invalid procedure call or argument", -1);
  }
  const std::string text = folded(text_of(access_type::expression, value_from_sqlite(a[n - 2])));
  const std::string sought = folded(text_of(access_type::expression, value_from_sqlite(a[n - 1])));
  // The byte where the start'th character begins.
  size_t from = 0;
  for (long long k = 1; k < start && from < text.size(); ++k) {
    size_t len = 0;
    next_code_point(reinterpret_cast<const unsigned char*>(text.data()) + from, text.size() - from, len);
    from += len;
  }
  if (from > text.size() || (start > 1 && from == text.size() && !sought.empty())) return sqlite3_result_int(c, 0);
  if (sought.empty()) return sqlite3_result_int64(c, start);
  const size_t at = text.find(sought, from);
  sqlite3_result_int64(c, at == std::string::npos ? 0 : static_cast<sqlite3_int64>(characters_before(text, at) + 1));
}

// Hex(number): the number rounded to a whole one, in upper-case hexadecimal;
// a negative one in two's complement of 32 bits, or 64 beyond a Long.
void hex(sqlite3_context* c, int, sqlite3_value** a) {
  const auto n = number_arg(c, a[0]);
  if (!n) return;
  long long v = n->i;
  if (n->type == SQLITE_FLOAT) {
    const auto w = whole_half_even(n->d);
    if (!w) return overflow(c);
    v = *w;
  }
  const unsigned long long bits =
      v >= INT32_MIN && v < 0 ? static_cast<unsigned long long>(static_cast<uint32_t>(v)) : static_cast<unsigned long long>(v);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", bits);
  sqlite3_result_text(c, buf, -1, SQLITE_TRANSIENT);
}

// Log(x): the natural logarithm, for x above 0.
void natural_log(sqlite3_context* c, int, sqlite3_value** a) {
  const auto n = number_arg(c, a[0]);
  if (!n) return;
  const double x = n->type == SQLITE_INTEGER ? static_cast<double>(n->i) : n->d;
  if (!(x > 0)) return sqlite3_result_error(c, "Invalid procedure call or argument", -1);
  sqlite3_result_double(c, std::log(x));
}

// Time(): the local time of day, as a date on the day the numbers count from.
void time_now(sqlite3_context* c, int, sqlite3_value**) {
  const double now = date_number_now();
  sqlite3_result_double(c, now - std::floor(now));
}

}  // namespace

void register_values(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "hb_real_in", 1, det, nullptr, real_written, nullptr, nullptr);
  sqlite3_create_function(db, "hb_date_in", 1, det, nullptr, date_written, nullptr, nullptr);
  sqlite3_create_function(db, "hb_guid_in", 1, det, nullptr, guid_written, nullptr, nullptr);
  sqlite3_create_function(db, "hb_clng", 1, det, nullptr, clng, nullptr, nullptr);
  // The dialect's names that SQLite's own functions would answer otherwise.
  sqlite3_create_function(db, "instr", 2, det, nullptr, instr, nullptr, nullptr);
  sqlite3_create_function(db, "instr", 3, det, nullptr, instr, nullptr, nullptr);
  sqlite3_create_function(db, "hex", 1, det, nullptr, hex, nullptr, nullptr);
  sqlite3_create_function(db, "log", 1, det, nullptr, natural_log, nullptr, nullptr);
  sqlite3_create_function(db, "time", 0, SQLITE_UTF8, nullptr, time_now, nullptr, nullptr);
}

}  // namespace hb::odbc
