// Column types as Access names them, values as SQLite holds them, and the
// conversions between them and the C types the engine asks for.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace hb::odbc {

enum class access_type {
  counter,
  byte,
  smallint,
  integer,
  datetime,
  guid,
  longchar,
  longbinary,
  binary,    // BINARY(n): at most n bytes
  double_,
  single_,   // REAL: a 4-byte float
  currency,  // CURRENCY: the amount as a REAL rounded to four places, raw as the platform's 8-byte CY
  scaled_currency,  // CURRENCY of a table made before: whole numbers of ten-thousandths
  bit,       // BIT: yes or no
  text,
  bigint,    // a computed whole number beyond 32 bits
  expression
};

inline bool is_currency(access_type t) { return t == access_type::currency || t == access_type::scaled_currency; }

// The error of a value that is not of the kind it is put into or read as
// ("12abc" for a number): 22018.
inline constexpr const char* kValueMismatch = "Data type mismatch";

struct cell_value {
  int type = SQLITE_NULL;
  sqlite3_int64 i = 0;
  double d = 0;
  std::string bytes;  // text or blob
};
using value_row = std::vector<cell_value>;

cell_value value_from_sqlite(sqlite3_value* v);
cell_value column_value(sqlite3_stmt* st, int col);
void bind_value(sqlite3_stmt* st, int index, const cell_value& v);

struct column_info {
  std::string name;         // label in the result
  std::string table;        // base table, empty for expressions
  std::string base_column;  // base column, empty for expressions
  access_type type = access_type::expression;
  long size = 0;  // the characters a TEXT(n) column holds, the bytes a BINARY(n) one; 0: the type's own
};

// The type and size a declared SQLite type gives the column.
void set_declared_type(column_info& c, const std::string& declared, bool pk);
// A computed column typed by the value SQLite gives it: a whole number, a
// 64-bit one beyond 32 bits, a double, a text or a binary; unknown for NULL.
access_type computed_type(const cell_value& v);

// Declared SQLite type (as our dialect writes it) to the Access type; pk
// marks the rowid alias, which Access shows as COUNTER.
access_type access_type_of(const std::string& declared, bool pk);
const char* access_type_name(access_type t);
short sql_type_of(access_type t);
long octet_length_of(access_type t);
// ODBC's column size (digits, characters) and the characters the text form
// of a value may take.
long column_size_of(access_type t);
long display_size_of(access_type t);
// The most bytes a BINARY(n) column takes, as in Access.
constexpr long kMaxBinaryBytes = 510;
// The same for a column, whose declared size a TEXT(n) or BINARY(n) column has.
long column_size_of(const column_info& c);
// The digits after the point: four for currency, three (milliseconds) for a date.
inline short fraction_digits(access_type t) { return is_currency(t) ? 4 : t == access_type::datetime ? 3 : 0; }
long octet_length_of(const column_info& c);
long display_size_of(const column_info& c);

// A text column holds text: a value handed to one ends at its first NUL, as
// callers may pass the terminator with the text.
inline size_t text_length(const char* p, size_t n) {
  const void* nul = n ? std::memchr(p, 0, n) : nullptr;
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n;
}

// UTF-16 as the driver manager hands wide data (n code units), and back;
// a byte sequence that is no UTF-8 becomes U+FFFD.
std::string utf8_from_utf16(const char16_t* p, size_t n);
std::u16string utf16_from_utf8(const std::string& s);

// Dates as ODBC's timestamp structure holds them, to and from the day
// numbers the file keeps (the time of day as the fraction, the fraction's
// sign ignored before 30 December 1899), to the millisecond.
struct timestamp_parts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  unsigned fraction = 0;  // nanoseconds
};
std::optional<double> days_from_parts(const timestamp_parts& t);
std::optional<timestamp_parts> parts_from_days(double days);

// The raw bytes Access gives for a value of the column type (SQL_C_BINARY).
std::string raw_bytes(access_type t, const cell_value& v);
// The value to store from the raw bytes of an SQL_C_BINARY input; nullopt when
// the length does not fit the type.
std::optional<cell_value> value_from_raw(access_type t, const void* data, size_t len);
// Text form (SQL_C_CHAR) and numbers.
std::string text_of(access_type t, const cell_value& v);
double double_of(const cell_value& v);
sqlite3_int64 int_of(const cell_value& v);

// The amounts a currency column takes, in ten-thousandths: 15 significant
// digits, which a double holds exactly to the ten-thousandth.
constexpr int64_t kCurrencyMaxUnits = 999'999'999'999'999;

// A currency value in ten-thousandths, rounded half away from zero. A
// currency column or expression holds the amount (a REAL or a whole number);
// a column of a table made before holds ten-thousandths, or a REAL amount
// that a statement without a column list put there. nullopt beyond 64 bits.
std::optional<int64_t> currency_units(access_type t, const cell_value& v);
// The value a currency column of type t keeps for an amount in
// ten-thousandths: the REAL nearest the amount (units within the range are
// whole numbers a double holds exactly, so their tenth-thousandth is the
// same REAL the amount's literal reads as); ten-thousandths for a column
// made before.
cell_value currency_cell(access_type t, int64_t units);
// How a column made before keeps currency: ten-thousandths, and a floating
// amount as that amount.
int64_t currency_scaled(const cell_value& v);
// An amount in plain decimal form ("-12.5", "0.0001") in ten-thousandths,
// rounded half away from zero; nullopt for no number or one out of range.
std::optional<int64_t> currency_from_text(const std::string& text);
std::string currency_text(int64_t scaled);
// ODBC's exact numeric structure (SQL_C_NUMERIC) as a decimal text, and a
// whole number of 10^-scale units as the structure.
std::string numeric_text(const void* numeric_struct);
void numeric_from_scaled(int64_t units, int scale, void* numeric_struct);

// GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and its 16 bytes in the
// Windows layout (first three groups little-endian).
std::optional<std::string> guid_bytes_from_text(const std::string& text);
constexpr int kGuidTextLength = 38;
void guid_text_from_bytes(const unsigned char* b, char (&text)[kGuidTextLength]);
std::string guid_text_from_bytes(const unsigned char* b);

}  // namespace hb::odbc
