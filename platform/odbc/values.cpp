// Column types and values: from SQLite, to SQLite, and to the C types asked for.
#include "values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access_dates.h"
#include "access_dialect.h"
#include "unicode_case.h"
#include <sql.h>
#include <sqlext.h>

namespace hb::odbc {

// The storage class SQLite reports selects which field of the cell is filled: i, d or bytes. Later
// conversions look at type first and then read only the matching field.
cell_value value_from_sqlite(sqlite3_value* v) {
  cell_value out;
  out.type = sqlite3_value_type(v);
  switch (out.type) {
    case SQLITE_INTEGER: out.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: out.d = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
      out.bytes.assign(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                       sqlite3_value_bytes(v));
      break;
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(v);
      // SQLite returns a null pointer for a blob of no length, so an empty string stands in for it
      // and the cell stays an empty blob, not NULL.
      out.bytes.assign(static_cast<const char*>(p ? p : ""), sqlite3_value_bytes(v));
      break;
    }
    default: break;
  }
  return out;
}

cell_value column_value(sqlite3_stmt* st, int col) {
  return value_from_sqlite(sqlite3_column_value(st, col));
}

// The reverse of value_from_sqlite. Texts and blobs are bound with SQLITE_TRANSIENT, so SQLite
// takes its own copy and v may go away before the statement runs.
void bind_value(sqlite3_stmt* st, int index, const cell_value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(st, index, v.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, index, v.d); break;
    case SQLITE_TEXT:
      sqlite3_bind_text(st, index, v.bytes.data(), static_cast<int>(v.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    case SQLITE_BLOB:
      sqlite3_bind_blob(st, index, v.bytes.data(), static_cast<int>(v.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    // NULL comes here, and so does any type that is not one of the four above.
    default: sqlite3_bind_null(st, index); break;
  }
}

namespace {
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// The dialect writes these declared types (see access_dialect.cpp).
access_type access_type_of(const std::string& declared, bool pk) {
  // Declared types are matched without regard to ASCII case. The exact names come first and the
  // looser prefix and substring tests after them, so the order matters: TINYINT and SMALLINT also
  // contain INT and would otherwise turn into integer.
  const std::string d = upper(declared);
  // Only an exact INTEGER can be a counter, and only when the caller passes pk as true. Another
  // spelling such as INT reaches the substring test below and is a plain integer.
  if (d == "INTEGER") return pk ? access_type::counter : access_type::integer;
  if (d == "TINYINT") return access_type::byte;
  if (d == "SMALLINT") return access_type::smallint;
  if (d == "DATETIME") return access_type::datetime;
  if (d == "GUID") return access_type::guid;
  if (d == "TEXT") return access_type::longchar;
  if (d == "BLOB") return access_type::longbinary;
  // A BLOB with a length is a binary column of limited size, while a bare BLOB, matched above, is
  // longbinary.
  if (d.rfind("BLOB(", 0) == 0) return access_type::binary;
  if (d == "DOUBLE") return access_type::double_;
  if (d == "REAL") return access_type::single_;
  if (d == kCurrencyType) return access_type::currency;
  if (d == kScaledCurrencyType) return access_type::scaled_currency;
  if (d == "BIT") return access_type::bit;
  if (d.rfind("VARCHAR", 0) == 0) return access_type::text;
  if (d.find("INT") != std::string::npos) return access_type::integer;
  // A result column that is an expression has no declared type, so it gets its own kind, and its
  // values then decide how they are converted.
  if (d.empty()) return access_type::expression;
  return access_type::text;
}

// Sets the type and, for text and binary only, the length in brackets. A size of 0 means that no
// usable length was declared, and the size functions below then use the type's default.
void set_declared_type(column_info& c, const std::string& declared, bool pk) {
  c.type = access_type_of(declared, pk);
  c.size = 0;
  if (c.type != access_type::text && c.type != access_type::binary) return;
  const size_t open = declared.find('(');
  if (open == std::string::npos) return;
  const long n = std::strtol(declared.c_str() + open + 1, nullptr, 10);
  // VARCHAR(50) gives 50. VARCHAR(300) is over the limit of 255, so the size stays 0 and
  // column_size_of reports the default for text. A length that is not a number reads as 0 and ends
  // the same way.
  if (n > 0 && n <= (c.type == access_type::text ? 255 : kMaxBinaryBytes)) c.size = n;
}

// Picks a type from a value itself. Whole numbers that fit 32 bits are integer and wider ones
// bigint: 2147483647 is an integer, 2147483648 a bigint. raw_bytes divides expression values at
// the same bounds.
access_type computed_type(const cell_value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: return v.i >= INT32_MIN && v.i <= INT32_MAX ? access_type::integer : access_type::bigint;
    case SQLITE_FLOAT: return access_type::double_;
    case SQLITE_TEXT: return access_type::text;
    case SQLITE_BLOB: return access_type::longbinary;
    default: return access_type::expression;
  }
}

long column_size_of(const column_info& c) { return c.size > 0 ? c.size : column_size_of(c.type); }
long octet_length_of(const column_info& c) { return c.size > 0 ? c.size : octet_length_of(c.type); }
// A binary column shows two hexadecimal digits for each byte, so BLOB(16) needs 32 characters; a
// text column needs its declared length.
long display_size_of(const column_info& c) {
  if (c.size > 0) return c.type == access_type::binary ? 2 * c.size : c.size;
  return display_size_of(c.type);
}

// Both currency kinds share one name, since they differ only in how the file stores the amount.
// The return after the switch serves a value outside the enumeration.
const char* access_type_name(access_type t) {
  switch (t) {
    case access_type::counter: return "COUNTER";
    case access_type::byte: return "BYTE";
    case access_type::smallint: return "SMALLINT";
    case access_type::integer: return "INTEGER";
    case access_type::datetime: return "DATETIME";
    case access_type::guid: return "GUID";
    case access_type::longchar: return "LONGCHAR";
    case access_type::longbinary: return "LONGBINARY";
    case access_type::binary: return "BINARY";
    case access_type::double_: return "DOUBLE";
    case access_type::single_: return "REAL";
    case access_type::currency:
    case access_type::scaled_currency: return "CURRENCY";
    case access_type::bit: return "BIT";
    case access_type::text: return "VARCHAR";
    case access_type::bigint: return "BIGINT";
    case access_type::expression: return "VARCHAR";
  }
  return "VARCHAR";
}

// The caller sees one SQL type for both ways of storing currency. Text and expression fall to the
// default.
short sql_type_of(access_type t) {
  switch (t) {
    case access_type::counter:
    case access_type::integer: return SQL_INTEGER;
    case access_type::byte: return SQL_TINYINT;
    case access_type::smallint: return SQL_SMALLINT;
    case access_type::datetime: return SQL_TYPE_TIMESTAMP;
    case access_type::guid: return SQL_GUID;
    case access_type::longchar: return SQL_LONGVARCHAR;
    case access_type::longbinary: return SQL_LONGVARBINARY;
    case access_type::binary: return SQL_BINARY;
    case access_type::double_: return SQL_DOUBLE;
    case access_type::single_: return SQL_REAL;
    case access_type::currency:
    case access_type::scaled_currency: return SQL_DECIMAL;
    case access_type::bit: return SQL_BIT;
    case access_type::bigint: return SQL_BIGINT;
    default: return SQL_VARCHAR;
  }
}

// The sizes of the fixed-length types agree with the number of bytes raw_bytes writes for them.
// The default covers longchar and longbinary.
long octet_length_of(access_type t) {
  switch (t) {
    case access_type::counter:
    case access_type::integer: return 4;
    case access_type::byte:
    case access_type::bit: return 1;
    case access_type::smallint: return 2;
    case access_type::single_: return 4;
    case access_type::datetime:
    case access_type::double_:
    case access_type::bigint:
    case access_type::currency:
    case access_type::scaled_currency: return 8;
    case access_type::guid: return 16;
    case access_type::text:
    case access_type::expression: return 255;
    case access_type::binary: return kMaxBinaryBytes;
    default: return 1073741823;
  }
}

// For numbers this is a count of decimal digits without sign or point, for datetime and guid a
// count of characters. The types not listed have the same size here as in octet_length_of.
long column_size_of(access_type t) {
  switch (t) {
    case access_type::counter:
    case access_type::integer: return 10;
    case access_type::byte: return 3;
    case access_type::smallint: return 5;
    case access_type::datetime: return 23;  // yyyy-mm-dd hh:mm:ss.fff
    case access_type::double_: return 15;
    case access_type::single_: return 7;
    case access_type::currency:
    case access_type::scaled_currency:
    case access_type::bigint: return 19;
    case access_type::bit: return 1;
    case access_type::guid: return 36;
    default: return octet_length_of(t);
  }
}

// Unlike column_size_of, this leaves room for the sign and for punctuation: a smallint has 5
// digits but needs 6 characters for -32768.
long display_size_of(access_type t) {
  switch (t) {
    case access_type::counter:
    case access_type::integer: return 11;  // a sign and ten digits
    case access_type::byte: return 3;
    case access_type::smallint: return 6;
    case access_type::datetime: return 23;
    case access_type::double_: return 24;  // -d.dddddddddddddddde-ddd
    case access_type::single_: return 14;
    case access_type::currency:
    case access_type::scaled_currency: return 21;  // a sign, 15 digits, a point and four
    case access_type::bigint: return 20;
    case access_type::bit: return 2;  // Yes is -1
    case access_type::guid: return 38;     // in braces
    case access_type::binary: return 2 * kMaxBinaryBytes;  // two hexadecimal digits a byte
    default: return octet_length_of(t);
  }
}

double double_of(const cell_value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: return static_cast<double>(v.i);
    case SQLITE_FLOAT: return v.d;
    case SQLITE_TEXT: {
      // A date is tried first, because strtod would stop at the first hyphen and read 2024-01-02
      // as 2024. Text that starts with no number gives 0.
      if (auto d = parse_access_date(v.bytes)) return *d;
      return std::strtod(v.bytes.c_str(), nullptr);
    }
    default: return 0;
  }
}

// Fractions are cut off towards zero, so 2.9 gives 2 and -2.9 gives -2. Text is read as far as its
// leading digits go, and NULL and blobs count as 0.
sqlite3_int64 int_of(const cell_value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: return v.i;
    case SQLITE_FLOAT: return static_cast<sqlite3_int64>(v.d);
    case SQLITE_TEXT: return std::strtoll(v.bytes.c_str(), nullptr, 10);
    default: return 0;
  }
}

namespace {
template <typename T>
std::string le_bytes(T v) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));  // x86-64 is little-endian, as Access
  return s;
}
}  // namespace

// Builds the bytes of the value in the binary layout of its column type. NULL gives an empty
// string, just as an empty text does, so a caller that must tell them apart has to look at v.type.
std::string raw_bytes(access_type t, const cell_value& v) {
  if (v.type == SQLITE_NULL) return {};
  switch (t) {
    case access_type::byte: return le_bytes(static_cast<uint8_t>(int_of(v)));
    // The casts here and for the other narrow types keep only the low bits: 70000 as a smallint
    // gives 4464. A range check, where one is wanted, has to come before this call.
    case access_type::smallint: return le_bytes(static_cast<int16_t>(int_of(v)));
    case access_type::counter:
    case access_type::integer: return le_bytes(static_cast<int32_t>(int_of(v)));
    case access_type::datetime:
    case access_type::double_: return le_bytes(double_of(v));
    case access_type::single_: return le_bytes(static_cast<float>(double_of(v)));
    case access_type::currency:
    // Both kinds go out as a count of ten-thousandths in eight bytes, so 1.5 is sent as 15000. An
    // amount that cannot be expressed so is sent as 0.
    case access_type::scaled_currency: return le_bytes(currency_units(t, v).value_or(0));
    case access_type::bit: return le_bytes(static_cast<uint8_t>(int_of(v) != 0));
    case access_type::bigint: return le_bytes(static_cast<int64_t>(int_of(v)));
    case access_type::guid: {
      // A guid may be kept as 16 raw bytes or as text. Raw bytes pass unchanged, text is
      // converted, and anything that is not a guid goes out as it is stored.
      if (v.type == SQLITE_BLOB && v.bytes.size() == 16) return v.bytes;
      if (auto b = guid_bytes_from_text(v.bytes)) return *b;
      return v.bytes;
    }
    // No declared type fixes the width here, so the value does: four bytes for a whole number that
    // fits 32 bits, otherwise eight, and eight for a floating value.
    case access_type::expression:
      if (v.type == SQLITE_INTEGER) {
        if (v.i >= INT32_MIN && v.i <= INT32_MAX) return le_bytes(static_cast<int32_t>(v.i));
        return le_bytes(v.i);
      }
      if (v.type == SQLITE_FLOAT) return le_bytes(v.d);
      return v.bytes;
    default:
      // A number kept in a text or blob column has nothing in v.bytes, so its text form is made
      // first.
      if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) return text_of(t, v);
      return v.bytes;
  }
}

namespace {
// A little-endian whole number of type T at b.
template <typename T>
std::optional<cell_value> whole_from_raw(const unsigned char* b, size_t len) {
  // Too short a buffer is refused, while bytes beyond the number's size are ignored. The copy by
  // memcpy lets b have any alignment.
  if (len < sizeof(T)) return std::nullopt;
  T x;
  std::memcpy(&x, b, sizeof x);
  cell_value v;
  v.type = SQLITE_INTEGER;
  v.i = x;
  return v;
}
}  // namespace

// The counterpart of raw_bytes: reads a buffer in the type's binary layout into a cell that can be
// bound. It returns nothing when the buffer is too short for a fixed-length type or the value is
// refused, so the caller must check the result before using it.
std::optional<cell_value> value_from_raw(access_type t, const void* data, size_t len) {
  const auto* b = static_cast<const unsigned char*>(data);
  cell_value v;
  auto need = [&](size_t n) { return len >= n; };
  switch (t) {
    case access_type::byte:
      if (!need(1)) return std::nullopt;
      v.type = SQLITE_INTEGER;
      v.i = b[0];
      return v;
    case access_type::smallint: return whole_from_raw<int16_t>(b, len);
    case access_type::counter:
    case access_type::integer: return whole_from_raw<int32_t>(b, len);
    // A NaN would be kept as NULL: it is refused like a value out of range.
    case access_type::datetime:
    case access_type::double_: {
      if (!need(8)) return std::nullopt;
      std::memcpy(&v.d, b, 8);
      v.type = SQLITE_FLOAT;
      return std::isnan(v.d) ? std::nullopt : std::optional<cell_value>(v);
    }
    case access_type::single_: {
      if (!need(4)) return std::nullopt;
      float f;
      std::memcpy(&f, b, 4);
      v.type = SQLITE_FLOAT;
      v.d = f;
      return std::isnan(v.d) ? std::nullopt : std::optional<cell_value>(v);
    }
    case access_type::currency: {  // the platform's CY: ten-thousandths
      auto units = whole_from_raw<int64_t>(b, len);
      // The limits are checked on the whole ten-thousandths, before currency_cell divides them
      // into a floating amount: 15000 passes and becomes 1.5.
      if (!units || units->i < -kCurrencyMaxUnits || units->i > kCurrencyMaxUnits) return std::nullopt;
      return currency_cell(t, units->i);
    }
    // Here the count stays a whole number: 15000 is kept as 15000, and currency_units later reads
    // it as ten-thousandths again.
    case access_type::scaled_currency:  // ten-thousandths, as such a column keeps them
    case access_type::bigint: return whole_from_raw<int64_t>(b, len);
    case access_type::bit:
      if (!need(1)) return std::nullopt;
      v.type = SQLITE_INTEGER;
      v.i = b[0] != 0;
      return v;
    case access_type::guid:
      if (!need(16)) return std::nullopt;
      v.type = SQLITE_TEXT;
      // A guid is turned into its text form, in braces and with capital digits, so that values
      // from binary buffers have one spelling.
      v.bytes = guid_text_from_bytes(b);
      return v;
    case access_type::longbinary:
    case access_type::binary:
    case access_type::expression:
      v.type = SQLITE_BLOB;
      // The whole buffer is taken, zero bytes included, since binary data has no end mark.
      v.bytes.assign(reinterpret_cast<const char*>(b), len);
      return v;
    default:
      v.type = SQLITE_TEXT;
      v.bytes.assign(reinterpret_cast<const char*>(b), text_length(reinterpret_cast<const char*>(b), len));
      return v;
  }
}

namespace {
// A date's text, with its milliseconds when it has any.
std::string date_text(double days) {
  const auto t = parts_from_days(days);
  // Without milliseconds, or for a number outside the range of dates, the common date format does
  // the work.
  if (!t || t->fraction == 0) return format_access_date(days);
  char buf[40];
  // The fraction is in billionths of a second, so 250000000 is printed as .250.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03u", t->year, t->month, t->day, t->hour, t->minute,
                t->second, t->fraction / 1000000u);
  return buf;
}
}  // namespace

// The text of a value as its column type shows it. The type matters for currency, bit and
// datetime, whose stored numbers would mislead if printed plainly; everything else follows the
// storage class alone.
std::string text_of(access_type t, const cell_value& v) {
  // When the amount cannot be expressed in ten-thousandths, this falls through and the stored
  // value is printed by its storage class.
  if (is_currency(t) && v.type != SQLITE_NULL && v.type != SQLITE_BLOB)
    if (const auto units = currency_units(t, v)) return currency_text(*units);
  // Yes is -1, also where a file made before keeps it as 1.
  if (t == access_type::bit && (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT))
    return (v.type == SQLITE_INTEGER ? v.i != 0 : v.d != 0) ? "-1" : "0";
  switch (v.type) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
      if (t == access_type::datetime) return date_text(static_cast<double>(v.i));
      return std::to_string(v.i);
    case SQLITE_FLOAT: {
      if (t == access_type::datetime) return date_text(v.d);
      char buf[64];
      // to_chars without a precision writes the shortest text that reads back as the same double,
      // so 0.1 stays 0.1. It adds no terminating zero, hence the string is built from the end
      // pointer.
      auto r = std::to_chars(buf, buf + sizeof buf, v.d);
      return std::string(buf, r.ptr);
    }
    // Each byte becomes two hexadecimal digits, high half first, which is the length
    // display_size_of allows for binary columns.
    case SQLITE_BLOB: {
      static const char hex[] = "0123456789ABCDEF";
      std::string s;
      for (unsigned char c : v.bytes) {
        s += hex[c >> 4];
        s += hex[c & 15];
      }
      return s;
    }
    default: return v.bytes;
  }
}

// Gives any stored form of an amount as ten-thousandths. The column type decides what a whole
// number means: 15 in a currency column is the amount 15 and gives 150000, while 15 in a scaled
// one is already a count and stays 15. A floating value is an amount in both.
std::optional<int64_t> currency_units(access_type t, const cell_value& v) {
  if (t == access_type::scaled_currency && v.type != SQLITE_FLOAT) {
    if (v.type == SQLITE_NULL || v.type == SQLITE_BLOB) return std::nullopt;
    return currency_scaled(v);
  }
  switch (v.type) {
    case SQLITE_INTEGER:
      // Checked before multiplying, because signed overflow is undefined. The largest whole amount
      // that passes is 922337203685477.
      if (v.i < INT64_MIN / 10000 || v.i > INT64_MAX / 10000) return std::nullopt;
      return v.i * 10000;
    case SQLITE_FLOAT: {
      // In long double the product is exact enough that the amount's
      // ten-thousandths come back whole.
      const long double scaled = std::roundl(static_cast<long double>(v.d) * 10000);
      // Written as a negated comparison so that a NaN, for which every comparison is false, is
      // refused together with values too large for 64 bits.
      if (!(std::fabs(scaled) < 9.2233720368547758e18L)) return std::nullopt;
      return static_cast<int64_t>(scaled);
    }
    case SQLITE_TEXT: return currency_from_text(v.bytes);
    default: return std::nullopt;
  }
}

// The inverse of currency_units: the count 12345 is stored as 12345 in a scaled column and as
// 1.2345 in the other kind.
cell_value currency_cell(access_type t, int64_t units) {
  cell_value v;
  if (t == access_type::scaled_currency) {
    v.type = SQLITE_INTEGER;
    v.i = units;
  } else {
    // The quotient is exact to within half a unit of the double's last
    // place, so it is the double the amount's decimal text reads as.
    v.type = SQLITE_FLOAT;
    v.d = static_cast<double>(units) / 10000.0;
  }
  return v;
}

// Converts a value to the count a scaled column keeps, and always gives a number: unlike
// currency_units it has no way to report failure. Text that is no amount, NULL and blobs become 0.
int64_t currency_scaled(const cell_value& v) {
  switch (v.type) {
    case SQLITE_INTEGER: return v.i;
    case SQLITE_FLOAT: {
      const double scaled = std::round(v.d * 10000);
      // An amount too large is held at the nearest end of the 64-bit range, since casting it would
      // be undefined.
      if (!(std::fabs(scaled) < 9.2233720368547758e18)) return scaled < 0 ? INT64_MIN : INT64_MAX;
      return static_cast<int64_t>(scaled);
    }
    case SQLITE_TEXT: return currency_from_text(v.bytes).value_or(0);
    default: return 0;
  }
}

// Reads a decimal amount exactly, digit by digit, without passing through a double. Spaces and
// tabs around it and one leading sign are allowed. Text with any other character, or with no digit
// at all, gives nothing.
std::optional<int64_t> currency_from_text(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  const size_t end = text.find_last_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  // The magnitude in ten-thousandths, one more digit kept for the rounding.
  unsigned __int128 units = 0;
  int fraction = -1;  // fraction digits read, -1 before the point
  bool digits = false, round_up = false;
  for (; i <= end; ++i) {
    const char c = text[i];
    if (c == '.' && fraction < 0) {
      fraction = 0;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      // Digits before the point and the first four after it enter the number. With -1.23455 units
      // reaches 12345, the fifth fraction digit sets round_up, and the result is -12346.
      if (fraction < 4) {
        units = units * 10 + static_cast<unsigned>(c - '0');
        if (fraction >= 0) ++fraction;
        // Stopping here keeps a long row of digits from wrapping the 128-bit number, and leaves
        // room for the padding by up to 10000 below. The exact limit is tested at the end.
        if (units > (unsigned __int128)1 << 64) return std::nullopt;
      } else if (fraction == 4) {
        round_up = c >= '5';
        // Only the fifth fraction digit decides the rounding. At 5 the later digits are still
        // checked to be digits but change nothing.
        fraction = 5;
      }
    } else if ((c == 'e' || c == 'E') && digits) {
      // An exponent: the floating value, rounded to ten-thousandths.
      char* stop = nullptr;
      const double d = std::strtod(text.c_str() + text.find_first_not_of(" \t"), &stop);
      // The number must end exactly where the trimmed text ends, which refuses 1e and 1e5x. The
      // bound keeps the product with 10000 inside 64 bits.
      if (static_cast<size_t>(stop - text.c_str()) != end + 1 || !std::isfinite(d) || std::fabs(d) >= 922337203685477.0)
        return std::nullopt;
      return static_cast<int64_t>(std::llround(d * 10000));
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // Pads to four fraction digits: for .5 units is 5 after one digit and becomes 5000, and for 7
  // without a point it becomes 70000.
  for (int f = std::max(fraction, 0); f < 4; ++f) units *= 10;
  // This adds to the magnitude, before the sign is applied, so halves round away from zero. It
  // must come before the limit test, as it can carry the number over the limit.
  if (round_up) ++units;
  // A negative amount may reach one further than a positive one, as 64-bit signed numbers do.
  const unsigned __int128 limit = negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
  if (units > limit) return std::nullopt;
  return negative ? static_cast<int64_t>(-units) : static_cast<int64_t>(units);
}

std::string currency_text(int64_t scaled) {
  const bool negative = scaled < 0;
  // Negating as an unsigned number also works for INT64_MIN, whose magnitude does not fit a signed
  // 64-bit number.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string s = std::to_string(magnitude / 10000);
  const unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  // Trailing zeros go, and a whole amount gets no point: 12500 gives 1.25 and 20000 gives 2.
  // Because the fraction is not zero, the removal stops at a digit before it could reach the
  // point.
  if (fraction) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%04u", fraction);
    s += digits;
    while (s.back() == '0') s.pop_back();
  }
  return negative ? "-" + s : s;
}

std::string numeric_text(const void* numeric_struct) {
  SQL_NUMERIC_STRUCT n;
  // The structure is copied out because the caller's buffer may have any alignment.
  std::memcpy(&n, numeric_struct, sizeof n);
  // The magnitude is a little-endian 128-bit number.
  unsigned __int128 v = 0;
  for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i) v = (v << 8) | n.val[i];
  std::string digits;
  // The loop body runs at least once, so zero gives the digit 0 and not an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v);
  const int scale = n.scale;
  if (scale > 0) {
    // Zeros go in front until one digit is left before the point: the value 5 with scale 2 becomes
    // 005 and then 0.05.
    if (digits.size() <= static_cast<size_t>(scale)) digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), ".");
  } else if (scale < 0) {
    // A negative scale means a multiplier: 5 with scale -2 is 500.
    digits.append(static_cast<size_t>(-scale), '0');
  }
  // In this structure a sign of 0 marks a negative number and 1 a positive one.
  return (n.sign == 0 ? "-" : "") + digits;
}

// Fills the structure from a whole number that is already multiplied by ten to the power of scale:
// 12345 with scale 4 stands for 1.2345. Nothing is rescaled here.
void numeric_from_scaled(int64_t units, int scale, void* numeric_struct) {
  SQL_NUMERIC_STRUCT n{};
  n.precision = 19;
  n.scale = static_cast<SQLSCHAR>(scale);
  n.sign = units < 0 ? 0 : 1;
  uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  // Only the low eight bytes can be needed for a 64-bit magnitude; the upper eight stay zero from
  // the initialization.
  for (int i = 0; i < 8; ++i, magnitude >>= 8) n.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
  std::memcpy(numeric_struct, &n, sizeof n);
}

// Braces and hyphens are skipped wherever they stand, so a guid is accepted with or without them.
// What counts is that exactly 32 hexadecimal digits remain; any other character gives nothing.
std::optional<std::string> guid_bytes_from_text(const std::string& text) {
  std::string hex;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    else if (c != '{' && c != '}' && c != '-') return std::nullopt;
  }
  if (hex.size() != 32) return std::nullopt;
  unsigned char raw[16];
  for (int i = 0; i < 16; ++i) raw[i] = static_cast<unsigned char>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
  // Data1, Data2 and Data3 are stored little-endian.
  unsigned char out[16] = {raw[3], raw[2], raw[1], raw[0], raw[5], raw[4], raw[7], raw[6]};
  std::memcpy(out + 8, raw + 8, 8);
  return std::string(reinterpret_cast<char*>(out), 16);
}

// Writes exactly the braces, hyphens and digits and no terminating zero, so a caller has to use
// the known length. It undoes the byte order of guid_bytes_from_text: the bytes 33 22 11 00 come
// out as 00112233.
void guid_text_from_bytes(const unsigned char* b, char (&text)[kGuidTextLength]) {
  // Data1, Data2 and Data3 little-endian, then the eight bytes in order.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  static const char hex[] = "0123456789ABCDEF";
  char* out = text;
  *out++ = '{';
  for (int i = 0; i < 16; ++i) {
    // The hyphens stand before bytes 4, 6, 8 and 10, which groups the digits as 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = hex[b[order[i]] >> 4];
    *out++ = hex[b[order[i]] & 15];
  }
  *out = '}';
}

std::string guid_text_from_bytes(const unsigned char* b) {
  char text[kGuidTextLength];
  guid_text_from_bytes(b, text);
  return std::string(text, kGuidTextLength);
}

}  // namespace hb::odbc

namespace hb::odbc {

std::string utf8_from_utf16(const char16_t* p, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = p[i];
    // A high surrogate joins with the next unit only if that is a low one. D83D DE00 becomes
    // U+1F600, and the extra step of i keeps the second half from being read again.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate without its partner is no character and has no UTF-8 form, so the replacement
      // character takes its place.
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

// Bytes that are not well formed become U+FFFD, unlike in next_code_point, where they keep a value
// of their own. The text therefore does not come back unchanged from a round trip if it held such
// bytes.
std::u16string utf16_from_utf8(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    uint32_t c = b[i];
    // The lead byte's high bits give the number of bytes that follow; 9 marks a byte that cannot
    // lead a sequence.
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    // A sequence cut off by the end of the text is caught here, before the loop below would read
    // past it.
    if (extra == 9 || (extra > 0 && i + extra >= n)) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (extra > 0) {
      // Removes the length marks from the lead byte: the mask is 1F, 0F or 07 for one, two or
      // three following bytes.
      c &= 0x3F >> extra;
      bool ok = true;
      for (size_t k = 1; k <= extra; ++k) {
        if ((b[i + k] & 0xC0) != 0x80) ok = false;
        c = (c << 6) | (b[i + k] & 0x3F);
      }
      static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
      if (!ok || c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        out += u'\uFFFD';
        // Only the lead byte is given up, so a good character right after it is still read, and
        // each bad byte gets its own replacement character.
        ++i;
        continue;
      }
    }
    i += extra + 1;
    if (c >= 0x10000) {
      // Characters above FFFF need a surrogate pair: U+1F600 less 0x10000 is F600, whose upper
      // bits give D83D and whose lower ten give DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

namespace {
constexpr int64_t kMsPerDay = 86400000;
}  // namespace

// Turns calendar parts into a day number with the time as its fraction, or nothing if a part is
// out of range. February is allowed 29 days by the table, and the leap year test then decides
// about the 29th.
std::optional<double> days_from_parts(const timestamp_parts& t) {
  static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > mdays[t.month - 1] ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
      t.fraction > 999999999)
    return std::nullopt;
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.month == 2 && t.day == 29 && !leap) return std::nullopt;
  const double day = date_number(t.year, t.month, t.day);
  // Whole milliseconds are kept and the rest of the fraction is dropped. The 60LL makes the sum 64
  // bits wide.
  const int64_t ms = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.fraction / 1000000;
  const double frac = static_cast<double>(ms) / kMsPerDay;
  // Before the epoch the day counts down while its time still counts up.
  return day < 0 ? day - frac : day + frac;
}

// The inverse of days_from_parts. The whole part names the day and the size of the fraction the
// time, on both sides of zero: -1.25 is day -1 at 06:00, not a quarter day before it.
std::optional<timestamp_parts> parts_from_days(double days) {
  // The lower bound lies one day early because times on the first day, if its number is negative,
  // count down from it. The year test further on refuses what slips through. The negated form also
  // refuses a NaN.
  if (!(days >= date_number(100, 1, 1) - 1 && days < date_number(9999, 12, 31) + 1)) return std::nullopt;
  const double whole = std::trunc(days);
  // Rounding to the nearest millisecond removes the small error a day fraction has as a double,
  // which could otherwise show a time one millisecond early.
  int64_t ms = std::llround(std::fabs(days - whole) * static_cast<double>(kMsPerDay));
  int64_t day = static_cast<int64_t>(whole);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    day += days < 0 ? -1 : 1;
  }
  timestamp_parts t;
  civil_date_of(day, t.year, t.month, t.day);
  if (t.year < 100 || t.year > 9999) return std::nullopt;
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.fraction = static_cast<unsigned>(ms % 1000) * 1000000u;
  return t;
}

}  // namespace hb::odbc
