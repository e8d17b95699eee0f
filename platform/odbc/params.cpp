// Input parameters: their bindings, their values bound into SQLite for each
// row of a parameter set, and the values given at execution.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "access_dates.h"
#include "access_numbers.h"
#include "driver.h"
#include "params.h"

namespace hb::odbc {

// The C type SQL_C_DEFAULT stands for with this SQL type.
SQLSMALLINT default_c_type(SQLSMALLINT sql_type) {
  // Types with no case of their own, SQL_DECIMAL and SQL_NUMERIC among them, fall to SQL_C_CHAR,
  // which is ODBC's own default for exact decimals.
  switch (sql_type) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return SQL_C_BINARY;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_TINYINT: return SQL_C_STINYINT;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_BIGINT: return SQL_C_SBIGINT;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_TYPE_DATE:
    case SQL_DATE: return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME:
    case SQL_TIME: return SQL_C_TYPE_TIME;
    case SQL_GUID: return SQL_C_GUID;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return SQL_C_WCHAR;
    default: return SQL_C_CHAR;
  }
}

// Bytes of a value of a fixed-length C type; 0 for texts and binaries.
size_t fixed_size(SQLSMALLINT c_type) {
  // The 0 of the default branch doubles as a test: address_of then steps by the buffer length, and
  // known_c_type has to name the texts and binaries itself.
  switch (c_type) {
    case SQL_C_BIT:
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT: return 1;
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT: return 2;
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_FLOAT: return 4;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE: return 8;
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: return sizeof(SQL_TIME_STRUCT);
    case SQL_C_GUID: return 16;
    case SQL_C_NUMERIC: return sizeof(SQL_NUMERIC_STRUCT);
    default: return 0;
  }
}

// Where a row's value and length lie: column-wise, each parameter's values
// follow one another; row-wise, each row is one structure of the bind type's size.
row_address address_of(const stmt_handle* s, const param_binding& p, size_t row) {
  // The offset is read through its pointer on each call, so the application can move all its
  // buffers between executions without binding again.
  const SQLLEN offset = s->param_bind_offset ? static_cast<SQLLEN>(*s->param_bind_offset) : 0;
  row_address a;
  const char* indicator = nullptr;
  if (s->param_bind_type == SQL_PARAM_BIND_BY_COLUMN) {
    // In row 3 a SQL_C_SLONG lies 3 * 4 = 12 bytes in, and a SQL_C_CHAR with a 20-byte buffer 3 *
    // 20 = 60 bytes in.
    const size_t element = fixed_size(p.c_type) ? fixed_size(p.c_type) : static_cast<size_t>(std::max<SQLLEN>(p.buffer_length, 0));
    // A null value pointer stays null instead of becoming a small bogus address, so bind_one can
    // still recognise and refuse it.
    if (p.value) a.value = static_cast<const char*>(p.value) + offset + row * element;
    if (p.indicator) indicator = reinterpret_cast<const char*>(p.indicator) + offset + row * sizeof(SQLLEN);
  } else {
    // Value and indicator share one stride here, as both are members of the same structure: with a
    // 40-byte structure, row 2 lies 80 bytes past each bound address.
    const size_t stride = s->param_bind_type * row;
    if (p.value) a.value = static_cast<const char*>(p.value) + offset + stride;
    if (p.indicator) indicator = reinterpret_cast<const char*>(p.indicator) + offset + stride;
  }
  // Without an indicator the length stays empty, which bind_params tells apart from a length of 0.
  if (indicator) {
    SQLLEN length;
    std::memcpy(&length, indicator, sizeof length);
    a.length = length;
  }
  return a;
}

// ODBC encodes an announced length n as -n - 100, so 50 bytes arrive as -150. SQL_NULL_DATA (-1)
// and SQL_NTS (-3) match neither test.
bool data_at_exec_length(SQLLEN len) {
  return len == SQL_DATA_AT_EXEC || len <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

namespace {

// The few kinds of stored value the SQL types come down to; bind_text, bind_date and the wide-text
// case of bind_one choose their conversion by it.
enum class target { text, binary, integer, real, datetime, guid };

// Decimals share the floating-point kind and bits the integer kind. An SQL type not listed counts
// as text.
target target_of(SQLSMALLINT sql_type) {
  switch (sql_type) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return target::binary;
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return target::integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return target::real;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME: return target::datetime;
    case SQL_GUID: return target::guid;
    default: return target::text;
  }
}

// SQL_C_DEFAULT is accepted at binding time and resolved in bind_one from the SQL type bound with
// it.
bool known_c_type(SQLSMALLINT c_type) {
  return c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR || c_type == SQL_C_BINARY || c_type == SQL_C_DEFAULT ||
         fixed_size(c_type) != 0;
}

// Copies the bytes because an application's buffer may be unaligned for T, where reading through a
// cast pointer would be undefined. T must be trivially copyable.
template <typename T>
T read_as(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Strips spaces and tabs from both ends. A blank text comes back empty, which the number branch of
// bind_text refuses.
std::string trimmed(const std::string& text) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// A date text: the dialect's forms, and ODBC's "yyyy-mm-dd hh:mm:ss.fff".
std::optional<double> date_from_text(const std::string& text) { return parse_access_timestamp(text); }

// Sets v to 0 through 15 and returns true ('c' gives 12); for another character v is left unset,
// so the result must be tested before v is used.
bool hex_digit(char c, int& v) {
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else return false;
  return true;
}

// Binds a text value (UTF-8) to a column of the SQL type.
SQLRETURN bind_text(stmt_handle* s, sqlite3_stmt* st, int index, const char* p, size_t n, SQLSMALLINT sql_type,
                    std::string& scratch, bool copy) {
  auto cast_error = [&] { return s->diag.add("22018", 0, "The value does not fit the parameter's type"); };
  // With SQLITE_STATIC, SQLite keeps the pointer itself, so the bytes must stay in place and
  // unchanged until the statement has run or the parameter is bound again. Callers pass copy as
  // true for buffers that die sooner.
  const auto destructor = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
  switch (target_of(sql_type)) {
    case target::text: return sqlite3_bind_text(st, index, p, static_cast<int>(text_length(p, n)), destructor), SQL_SUCCESS;
    case target::binary: {
      // A text for a binary column is its bytes in hexadecimal.
      if (n % 2) return cast_error();
      // The scratch may still hold an earlier row's value. Each pair of digits makes one byte:
      // "4A6F" becomes the two bytes 0x4A and 0x6F.
      scratch.clear();
      for (size_t i = 0; i < n; i += 2) {
        int hi, lo;
        if (!hex_digit(p[i], hi) || !hex_digit(p[i + 1], lo)) return cast_error();
        scratch += static_cast<char>(hi * 16 + lo);
      }
      // An empty text ends here as a blob of length zero and not as NULL, because the data pointer
      // of a string is not null.
      return sqlite3_bind_blob(st, index, scratch.data(), static_cast<int>(scratch.size()), SQLITE_TRANSIENT), SQL_SUCCESS;
    }
    case target::integer:
    case target::real: {
      // The copy also supplies the closing NUL that strtoll and strtod need, which n bytes at p
      // need not have.
      const std::string t = trimmed(std::string(p, n));
      if (t.empty()) return cast_error();
      // The strto functions set errno on overflow but do not reset it, so an old ERANGE would make
      // a good number look too large.
      errno = 0;
      char* end = nullptr;
      // Plain digits are parsed as integers to keep all 64 bits: 9007199254740993 read as a double
      // would turn into 9007199254740992. Texts such as "1.5" or "1e3" go on to strtod.
      if (target_of(sql_type) == target::integer && t.find_first_of(".eE") == std::string::npos) {
        const long long v = std::strtoll(t.c_str(), &end, 10);
        // A character left over at end means the text is no whole number, so "12abc" is refused
        // rather than taken as 12.
        if (*end || errno == ERANGE) return cast_error();
        return sqlite3_bind_int64(st, index, v), SQL_SUCCESS;
      }
      const double v = std::strtod(t.c_str(), &end);
      // The finite test refuses "nan" and "inf", and also "1e999", for which strtod returns
      // infinity.
      if (*end || !std::isfinite(v)) return cast_error();
      // A whole-number type takes the number rounded half to even.
      if (target_of(sql_type) == target::integer) {
        // "2.5" goes in as 2 and "3.5" as 4. An empty result is reported as out of range, not as a
        // failed cast.
        const auto whole = whole_half_even(v);
        if (!whole) return s->diag.add("22003", 0, "Numeric value out of range");
        return sqlite3_bind_int64(st, index, *whole), SQL_SUCCESS;
      }
      return sqlite3_bind_double(st, index, v), SQL_SUCCESS;
    }
    case target::datetime: {
      auto d = date_from_text(std::string(p, n));
      if (!d) return s->diag.add("22007", 0, "Invalid datetime format");
      // Dates are bound as day numbers counted from 1899-12-30, with the time as the fraction:
      // noon on 1900-01-01 is 2.5.
      return sqlite3_bind_double(st, index, *d), SQL_SUCCESS;
    }
    case target::guid: {
      // The text is turned into bytes and back so that different spellings of one GUID are bound
      // as the same text and compare equal.
      auto bytes = guid_bytes_from_text(trimmed(std::string(p, n)));
      if (!bytes) return cast_error();
      scratch = guid_text_from_bytes(reinterpret_cast<const unsigned char*>(bytes->data()));
      return sqlite3_bind_text(st, index, scratch.data(), static_cast<int>(scratch.size()), SQLITE_TRANSIENT), SQL_SUCCESS;
    }
  }
  return SQL_SUCCESS;
}

// The access type whose raw form a binary value for this SQL type has.
access_type raw_type_of(SQLSMALLINT sql_type) {
  // bind_one binds the bytes untouched for longbinary; with the other results it has
  // value_from_raw decode them.
  switch (sql_type) {
    case SQL_BIT: return access_type::bit;
    case SQL_TINYINT: return access_type::byte;
    case SQL_SMALLINT: return access_type::smallint;
    case SQL_INTEGER: return access_type::integer;
    case SQL_REAL: return access_type::single_;
    case SQL_FLOAT:
    case SQL_DOUBLE: return access_type::double_;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return access_type::currency;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return access_type::datetime;
    case SQL_GUID: return access_type::guid;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return access_type::longbinary;
    default: return access_type::text;
  }
}

// A date: ODBC's text where the client names a text type; the General Date
// form where a date is read or kept as a text (an operand of &, a text
// column); else the day number.
SQLRETURN bind_date(stmt_handle* s, sqlite3_stmt* st, int index, const timestamp_parts& t, SQLSMALLINT sql_type,
                    std::string& scratch, std::optional<access_type> column) {
  auto days = days_from_parts(t);
  if (!days) return s->diag.add("22008", 0, "Datetime field overflow");
  // The column also comes in as text for a marker with no known type that is read as a text;
  // bind_params reports it so.
  const bool as_text = column && (*column == access_type::text || *column == access_type::longchar);
  if (target_of(sql_type) == target::text || as_text) {
    // The client's type is asked first: with SQL_VARCHAR the date takes format_access_date's form
    // even in a text column, and general_date_text serves the other SQL types.
    scratch = target_of(sql_type) == target::text ? format_access_date(*days) : general_date_text(*days);
    return sqlite3_bind_text(st, index, scratch.data(), static_cast<int>(scratch.size()), SQLITE_TRANSIENT), SQL_SUCCESS;
  }
  return sqlite3_bind_double(st, index, *days), SQL_SUCCESS;
}

// The SQL type a value is converted to: a date, number or GUID column's
// own, so a value goes in as that column takes it whatever type the client
// named (a text or a timestamp into a date column is a date); else the
// client's.
SQLSMALLINT conversion_type(const param_binding& b, std::optional<access_type> column) {
  if (!column) return b.sql_type;
  switch (*column) {
    case access_type::counter:
    case access_type::byte:
    case access_type::smallint:
    case access_type::integer:
    case access_type::bit:
    // A double is also what bind_params reports for a marker compared with a whole-number or
    // yes/no column, so such a value is converted as a double and keeps its fraction.
    case access_type::double_:
    case access_type::single_:
    // A text "2024-01-05" bound as SQL_VARCHAR for a date column thus reaches the datetime branch
    // of bind_text and is bound as a day number.
    case access_type::datetime:
    // A GUID in any case or form is the key's own text.
    case access_type::guid: return sql_type_of(*column);
    // Text and binary columns keep the client's type. Currency columns do not get this far, as
    // bind_one returns for them earlier.
    default: return b.sql_type;
  }
}

// Binds one value: p points at it, len is its length as the indicator (or
// the value given at execution) says; column is the type of the column it
// goes into or is compared with, when known. A currency amount is bound as
// its column keeps it, and refused beyond the column's range.
SQLRETURN bind_one(stmt_handle* s, sqlite3_stmt* st, int index, param_binding b, const char* p, SQLLEN len,
                   std::string& scratch, bool copy, std::optional<access_type> column) {
  // This must come before conversion_type replaces b.sql_type: the default C type describes how
  // the client laid out its buffer, which depends on the SQL type the client named, not on the
  // column.
  const SQLSMALLINT c_type = b.c_type == SQL_C_DEFAULT ? default_c_type(b.sql_type) : b.c_type;
  auto bad_length = [&] { return s->diag.add("HY090", 0, "Invalid string or buffer length"); };
  // A null pointer with SQL_NULL_DATA does not reach this test, because bind_params binds that
  // NULL itself.
  if (!p) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  if (column && is_currency(*column)) {
    // SQL_NTS has to pass even for fixed-length types, since bind_params supplies it when there is
    // no indicator.
    if (len < 0 && len != SQL_NTS) return bad_length();
    const auto units = currency_from_c(c_type, p, len);
    // Units are ten-thousandths, so 12.5 is 125000. The tighter limit applies to the currency type
    // alone; other types accepted by is_currency are held to what currency_from_c can return.
    if (!units || (*column == access_type::currency && (*units < -kCurrencyMaxUnits || *units > kCurrencyMaxUnits)))
      return s->diag.add("22003", 0, "Numeric value out of range");
    bind_value(st, index, currency_cell(*column, *units));
    return SQL_SUCCESS;
  }
  // A byte, short, long or yes/no column keeps a number as Access does.
  if (column && (whole_column(*column) || *column == access_type::bit) && numeric_c_type(c_type)) {
    if (len < 0 && len != SQL_NTS) return bad_length();
    const auto number = number_from_c(c_type, p, len);
    if (!number) return s->diag.add("22018", 0, "The value does not fit the parameter's type");
    const auto kept = kept_number(*column, *number);
    if (!kept) return s->diag.add("22003", 0, "Numeric value out of range");
    bind_value(st, index, *kept);
    return SQL_SUCCESS;
  }
  // The binding was passed by value, so this changes a local copy; the type the client named stays
  // in s->params for the next row.
  b.sql_type = conversion_type(b, column);
  switch (c_type) {
    case SQL_C_NUMERIC: {
      // The number goes by way of its decimal text to reuse bind_text's conversions. That text is
      // local to this block, hence the copy.
      const std::string text = numeric_text(p);
      return bind_text(s, st, index, text.data(), text.size(), b.sql_type, scratch, true);
    }
    case SQL_C_CHAR: {
      // SQL_NTS is itself negative and has to be resolved before the test for bad lengths. A
      // length of 0 is a valid empty text.
      if (len == SQL_NTS) len = static_cast<SQLLEN>(std::strlen(p));
      if (len < 0) return bad_length();
      return bind_text(s, st, index, p, static_cast<size_t>(len), b.sql_type, scratch, copy);
    }
    case SQL_C_WCHAR: {
      size_t units;
      if (len == SQL_NTS) {
        units = 0;
        while (read_as<char16_t>(p + units * 2) != 0) ++units;
      } else {
        if (len < 0) return bad_length();
        // ODBC gives lengths in bytes even for wide text, so 6 bytes are 3 units; an odd last byte
        // is dropped.
        units = static_cast<size_t>(len) / 2;
      }
      // The units are copied into an aligned string first, as p may be unaligned for char16_t.
      std::u16string wide(units, u'\0');
      if (units) std::memcpy(wide.data(), p, units * 2);
      // Kept out of the scratch for targets other than text: the binary branch of bind_text clears
      // the scratch before it reads its input, and would erase a text stored there.
      std::string utf8 = utf8_from_utf16(wide.data(), units);
      if (target_of(b.sql_type) != target::text)
        return bind_text(s, st, index, utf8.data(), utf8.size(), b.sql_type, scratch, true);
      // The converted text lives in the scratch until the next execution.
      scratch = std::move(utf8);
      return bind_text(s, st, index, scratch.data(), scratch.size(), b.sql_type, scratch, false);
    }
    case SQL_C_BINARY: {
      // Binary data has no terminator to search for, so SQL_NTS is refused along with the other
      // negative lengths.
      if (len < 0) return bad_length();
      const size_t n = static_cast<size_t>(len);
      const access_type t = raw_type_of(b.sql_type);
      // The client's bytes go in as they are, and a length of 0 gives an empty blob, not NULL.
      if (t == access_type::longbinary)
        return sqlite3_bind_blob(st, index, n ? p : "", static_cast<int>(n), copy ? SQLITE_TRANSIENT : SQLITE_STATIC), SQL_SUCCESS;
      auto v = value_from_raw(t, p, n);
      if (!v) return s->diag.add("22003", 0, "Numeric value out of range");
      bind_value(st, index, *v);
      return SQL_SUCCESS;
    }
    // From here the integer C types are bound as the number they hold, without asking b.sql_type.
    // Yes/no and whole-number columns were dealt with above, so these cases serve other columns
    // and markers of unknown type.
    case SQL_C_BIT: return sqlite3_bind_int(st, index, read_as<unsigned char>(p) != 0), SQL_SUCCESS;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: return sqlite3_bind_int(st, index, read_as<int8_t>(p)), SQL_SUCCESS;
    case SQL_C_UTINYINT: return sqlite3_bind_int(st, index, read_as<uint8_t>(p)), SQL_SUCCESS;
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return sqlite3_bind_int(st, index, read_as<int16_t>(p)), SQL_SUCCESS;
    case SQL_C_USHORT: return sqlite3_bind_int(st, index, read_as<uint16_t>(p)), SQL_SUCCESS;
    case SQL_C_LONG:
    case SQL_C_SLONG: return sqlite3_bind_int64(st, index, read_as<int32_t>(p)), SQL_SUCCESS;
    // The 64-bit call is needed because values up to 4294967295 do not fit an int.
    case SQL_C_ULONG: return sqlite3_bind_int64(st, index, read_as<uint32_t>(p)), SQL_SUCCESS;
    case SQL_C_SBIGINT: return sqlite3_bind_int64(st, index, read_as<int64_t>(p)), SQL_SUCCESS;
    case SQL_C_UBIGINT: return sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(read_as<uint64_t>(p))), SQL_SUCCESS;
    // SQLite would keep a NaN as NULL: no number is no value to keep silently.
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE: {
      const double v = c_type == SQL_C_FLOAT ? read_as<float>(p) : read_as<double>(p);
      if (std::isnan(v)) return s->diag.add("22003", 0, "Numeric value out of range (not a number)");
      // Nor is an infinity: no Access number holds it.
      if (std::isinf(v)) return s->diag.add("22003", 0, "Numeric value out of range (overflow)");
      return sqlite3_bind_double(st, index, v), SQL_SUCCESS;
    }
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
      const auto ts = read_as<SQL_TIMESTAMP_STRUCT>(p);
      return bind_date(s, st, index, {ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction},
                       b.sql_type, scratch, column);
    }
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
      const auto d = read_as<SQL_DATE_STRUCT>(p);
      // A date alone is midnight, so its day number is whole.
      return bind_date(s, st, index, {d.year, d.month, d.day, 0, 0, 0, 0}, b.sql_type, scratch, column);
    }
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: {
      // A time alone is a time on the day the day numbers count from.
      const auto t = read_as<SQL_TIME_STRUCT>(p);
      // The day part is therefore 0 and the value is the fraction of the day: 18:00:00 becomes
      // 0.75.
      return bind_date(s, st, index, {1899, 12, 30, t.hour, t.minute, t.second, 0}, b.sql_type, scratch, column);
    }
    case SQL_C_GUID:
      // Sixteen bytes are read whatever the length says, and written by the same function
      // bind_text uses, so a GUID given as text or as a structure is bound alike.
      scratch = guid_text_from_bytes(reinterpret_cast<const unsigned char*>(p));
      return sqlite3_bind_text(st, index, scratch.data(), static_cast<int>(scratch.size()), SQLITE_TRANSIENT), SQL_SUCCESS;
    default: return s->diag.add("HY003", 0, "Program type out of range");
  }
}

// The text of a C text value (SQL_NTS or n bytes, UTF-16 for SQL_C_WCHAR).
std::string text_value(SQLSMALLINT c_type, const char* p, SQLLEN len) {
  // The length must be SQL_NTS or not negative, as it is cast to size_t unchecked; bind_one tests
  // it before it calls the functions that come here.
  if (c_type == SQL_C_CHAR) return std::string(p, len == SQL_NTS ? std::strlen(p) : static_cast<size_t>(len));
  size_t units = 0;
  if (len == SQL_NTS) {
    while (read_as<char16_t>(p + units * 2) != 0) ++units;
  } else {
    units = static_cast<size_t>(len) / 2;
  }
  std::u16string wide(units, u'\0');
  if (units) std::memcpy(wide.data(), p, units * 2);
  return utf8_from_utf16(wide.data(), units);
}

// Scales an amount to ten-thousandths, rounding halves away from zero: 12.34 gives 123400.
// Rounding also removes binary noise, so a float 0.1, slightly above a tenth, still gives 1000.
std::optional<int64_t> whole_amount(long double v) {
  const long double scaled = std::roundl(v * 10000);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  // The upper bound is exclusive because 2^63 itself does not fit an int64_t.
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L)) return std::nullopt;
  return static_cast<int64_t>(scaled);
}

// Here param counts from 0. The pointer leads into s->dae.values and holds while that list is
// unchanged; bind_params binds NULL when nothing is found.
const data_at_exec::wanted_value* given_value(const stmt_handle* s, size_t row, int param) {
  for (const auto& v : s->dae.values)
    if (v.row == row && v.param == param) return &v;
  return nullptr;
}

}  // namespace

// SQL_C_DEFAULT is not in the list, so a caller resolves it first, as bind_one does.
bool numeric_c_type(SQLSMALLINT c_type) {
  switch (c_type) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR:
    case SQL_C_NUMERIC:
    case SQL_C_BIT:
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_FLOAT:
    case SQL_C_DOUBLE: return true;
    default: return false;
  }
}

std::optional<cell_value> number_from_c(SQLSMALLINT c_type, const char* p, SQLLEN len) {
  cell_value v;
  // The integer cases rely on this preset type and fill in v.i alone; the two floating-point paths
  // below change it.
  v.type = SQLITE_INTEGER;
  switch (c_type) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR: {
      cell_value text;
      text.type = SQLITE_TEXT;
      text.bytes = text_value(c_type, p, len);
      text.bytes.resize(text_length(text.bytes.data(), text.bytes.size()));
      return number_of(text);
    }
    case SQL_C_NUMERIC: {
      cell_value text;
      text.type = SQLITE_TEXT;
      text.bytes = numeric_text(p);
      return number_of(text);
    }
    case SQL_C_BIT: v.i = read_as<unsigned char>(p) != 0; return v;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: v.i = read_as<int8_t>(p); return v;
    case SQL_C_UTINYINT: v.i = read_as<uint8_t>(p); return v;
    case SQL_C_SHORT:
    case SQL_C_SSHORT: v.i = read_as<int16_t>(p); return v;
    case SQL_C_USHORT: v.i = read_as<uint16_t>(p); return v;
    case SQL_C_LONG:
    case SQL_C_SLONG: v.i = read_as<int32_t>(p); return v;
    case SQL_C_ULONG: v.i = read_as<uint32_t>(p); return v;
    case SQL_C_SBIGINT: v.i = read_as<int64_t>(p); return v;
    case SQL_C_UBIGINT: {
      const uint64_t u = read_as<uint64_t>(p);
      // An unsigned value above 9223372036854775807 has no SQLite integer, so it becomes the
      // nearest double: 18446744073709551615 turns into 18446744073709551616.
      if (u > static_cast<uint64_t>(INT64_MAX)) {
        v.type = SQLITE_FLOAT;
        v.d = static_cast<double>(u);
      } else {
        v.i = static_cast<sqlite3_int64>(u);
      }
      return v;
    }
    // Meant for SQL_C_FLOAT and SQL_C_DOUBLE. Callers check numeric_c_type first, because with
    // another type this would read eight bytes as a double.
    default:
      v.type = SQLITE_FLOAT;
      v.d = c_type == SQL_C_FLOAT ? read_as<float>(p) : read_as<double>(p);
      return v;
  }
}

std::optional<int64_t> currency_from_c(SQLSMALLINT c_type, const char* p, SQLLEN len) {
  switch (c_type) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR: return currency_from_text(text_value(c_type, p, len));
    case SQL_C_NUMERIC: return currency_from_text(numeric_text(p));
    case SQL_C_BINARY:
    case SQL_C_DEFAULT:
      // The raw form is a 64-bit count of ten-thousandths, 1.5 being 15000. Fewer than eight
      // bytes, or a negative length such as SQL_NTS, give no amount.
      if (len < 8) return std::nullopt;
      return read_as<int64_t>(p);  // Access's own form
    case SQL_C_BIT: return whole_amount(read_as<unsigned char>(p) != 0);
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: return whole_amount(read_as<int8_t>(p));
    case SQL_C_UTINYINT: return whole_amount(read_as<uint8_t>(p));
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return whole_amount(read_as<int16_t>(p));
    case SQL_C_USHORT: return whole_amount(read_as<uint16_t>(p));
    case SQL_C_LONG:
    case SQL_C_SLONG: return whole_amount(read_as<int32_t>(p));
    case SQL_C_ULONG: return whole_amount(read_as<uint32_t>(p));
    // Amounts beyond about 922337203685477 overflow once scaled by 10000, and whole_amount returns
    // nullopt for them.
    case SQL_C_SBIGINT: return whole_amount(static_cast<long double>(read_as<int64_t>(p)));
    case SQL_C_UBIGINT: return whole_amount(static_cast<long double>(read_as<uint64_t>(p)));
    case SQL_C_FLOAT: return whole_amount(read_as<float>(p));
    case SQL_C_DOUBLE: return whole_amount(read_as<double>(p));
    default: return std::nullopt;
  }
}

// Without an operation array all rows take part; with one, a row is left out when its entry is
// SQL_PARAM_IGNORE.
bool param_row_wanted(const stmt_handle* s, size_t row) {
  return !s->param_operation || s->param_operation[row] != SQL_PARAM_IGNORE;
}

// Binding parameter 3 first leaves slots 1 and 2 present but unbound, so the flag is tested as
// well as the size. Bindings beyond the last marker are no error.
SQLRETURN check_params_bound(stmt_handle* s, int markers) {
  for (int i = 0; i < markers; ++i)
    if (static_cast<size_t>(i) >= s->params.size() || !s->params[static_cast<size_t>(i)].bound)
      return s->diag.add("07002", 0, "COUNT field incorrect");
  return SQL_SUCCESS;
}

namespace {
// The C type decides, not the SQL type: a text sent as SQL_TYPE_TIMESTAMP does not count, while
// SQL_C_DEFAULT with that SQL type does.
bool date_binding(const param_binding& b) {
  if (!b.bound) return false;
  switch (b.c_type == SQL_C_DEFAULT ? default_c_type(b.sql_type) : b.c_type) {
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: return true;
    default: return false;
  }
}
}  // namespace

void note_dates_bound(stmt_handle* s, int markers) {
  // All flags are reset to the new marker count, so none is left from an earlier statement;
  // markers without a binding stay false.
  s->dates_bound.assign(static_cast<size_t>(std::max(markers, 0)), false);
  for (size_t i = 0; i < s->dates_bound.size() && i < s->params.size(); ++i)
    s->dates_bound[i] = date_binding(s->params[i]);
}

// Markers are numbered from 1. The lower bound is tested first, since 0 - 1 would wrap to a huge
// index; a number outside the list gives false.
bool bound_as_date(const stmt_handle* s, long number) {
  return number >= 1 && static_cast<size_t>(number) <= s->dates_bound.size() &&
         s->dates_bound[static_cast<size_t>(number) - 1];
}

// Binds one row, counted from 0, and stops at the first parameter that fails, with the earlier
// ones already bound. If copy is false, the application's buffers must stay unchanged until the
// row has run.
SQLRETURN bind_params(stmt_handle* s, sqlite3_stmt* st, size_t row, bool copy) {
  const int markers = sqlite3_bind_parameter_count(st);
  if (SQLRETURN r = check_params_bound(s, markers); r != SQL_SUCCESS) return r;
  // All slots are made before the loop: growing the vector later could move strings that SQLite
  // already points into through SQLITE_STATIC.
  if (s->param_scratch.size() < static_cast<size_t>(markers)) s->param_scratch.resize(static_cast<size_t>(markers));
  // The three marker lists may be shorter than the marker count, so each index is checked; a
  // marker past the end of marker_types has no known type.
  auto column = [&](int i) -> std::optional<access_type> {
    const size_t k = static_cast<size_t>(i);
    const auto type = k < s->marker_types.size() ? s->marker_types[k] : std::nullopt;
    // Comparing is not storing: a number compared with a whole-number or
    // yes/no column is compared as given.
    if (type && (whole_column(*type) || *type == access_type::bit) && k < s->marker_compared.size() &&
        s->marker_compared[k])
      return access_type::double_;
    // A marker read as a text takes a date as its text.
    if (!type && k < s->marker_text.size() && s->marker_text[k]) return access_type::text;
    return type;
  };
  for (int i = 0; i < markers; ++i) {
    const param_binding& b = s->params[static_cast<size_t>(i)];
    std::string& scratch = s->param_scratch[static_cast<size_t>(i)];
    const row_address a = address_of(s, b, row);
    // With no indicator, a binary value fills its whole buffer and a text runs to its terminator;
    // fixed-length types ignore the SQL_NTS they get.
    SQLLEN len = a.length ? *a.length : (b.c_type == SQL_C_BINARY ? b.buffer_length : SQL_NTS);
    SQLRETURN r;
    // NULL is settled before the value pointer is looked at, so a parameter may have a null
    // pointer and an indicator alone. SQLite counts parameters from 1, hence i + 1.
    if (len == SQL_NULL_DATA) {
      sqlite3_bind_null(st, i + 1);
      r = SQL_SUCCESS;
    } else if (data_at_exec_length(len)) {
      const auto* given = given_value(s, row, i);
      if (!given || given->null) {
        sqlite3_bind_null(st, i + 1);
        r = SQL_SUCCESS;
      } else {
        // The pieces are kept apart from the scratch text the conversion may fill.
        const std::string bytes = given->bytes;
        // Two zero bytes close the data for a one-byte or a two-byte text, and the length passed
        // on leaves them out. The buffer dies with this block, so bind_one is told to copy.
        const std::string terminated = bytes + std::string(2, '\0');
        r = bind_one(s, st, i + 1, b, terminated.data(), static_cast<SQLLEN>(bytes.size()), scratch, true, column(i));
      }
    } else {
      // Fixed-length values take no length.
      r = bind_one(s, st, i + 1, b, a.value, len, scratch, copy, column(i));
    }
    if (r != SQL_SUCCESS) return r;
  }
  return SQL_SUCCESS;
}

}  // namespace hb::odbc

using namespace hb::odbc;

// Records addresses and types without reading the buffers. They are read at execution, so they
// must still exist then.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT io, SQLSMALLINT c_type,
                                   SQLSMALLINT sql_type, SQLULEN column_size, SQLSMALLINT digits, SQLPOINTER value,
                                   SQLLEN buffer_length, SQLLEN* indicator) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (number < 1) return s->diag.add("07009", 0, "Invalid descriptor index");
  if (io != SQL_PARAM_INPUT) return s->diag.add("HYC00", 0, "Only input parameters are supported");
  if (!known_c_type(c_type)) return s->diag.add("HY003", 0, "Program type out of range");
  if (buffer_length < 0) return s->diag.add("HY090", 0, "Invalid string or buffer length");
  // A null value is accepted when there is an indicator, which can still announce NULL or a value
  // given at execution.
  if (!value && !indicator) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  // The list grows to the highest number bound, in whatever order the calls come; binding a number
  // again replaces its whole entry.
  if (s->params.size() < number) s->params.resize(number);
  s->params[number - 1] = param_binding{true, c_type, sql_type, column_size, digits, value, buffer_length, indicator};
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT h, SQLSMALLINT* count) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  // The marker count comes from preparing the statement, so asking earlier is a sequence error.
  if (!s->prepared) return s->diag.add("HY010", 0, "Function sequence error");
  if (count) *count = static_cast<SQLSMALLINT>(s->markers);
  return SQL_SUCCESS;
}

// A marker the dialect cannot place is described as a text of the longest
// TEXT column, which every column type accepts.
SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size,
                                   SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!s->prepared) return s->diag.add("HY010", 0, "Function sequence error");
  if (number < 1 || number > s->markers) return s->diag.add("07009", 0, "Invalid descriptor index");
  // An empty result leads to SQL_VARCHAR, size 255 and unknown nullability below.
  const std::optional<access_type> t = described_param(s, number);
  if (type) *type = t ? sql_type_of(*t) : SQL_VARCHAR;
  // A date goes in to the millisecond; a text(n) or binary(n) takes n.
  const long declared = described_param_size(s, number);
  // The declared length wins when there is one. The 23 of a date is the length of "yyyy-mm-dd
  // hh:mm:ss.fff".
  if (size)
    *size = static_cast<SQLULEN>(declared > 0 ? declared : t == access_type::datetime ? 23 : t ? column_size_of(*t) : 255);
  // Currency has four decimals, matching its ten-thousandths, and a date three for milliseconds.
  // An empty t equals neither and gives 0.
  if (digits) *digits = t == access_type::currency ? 4 : t == access_type::datetime ? 3 : 0;
  if (nullable) *nullable = !t ? SQL_NULLABLE_UNKNOWN : t == access_type::counter ? SQL_NO_NULLS : SQL_NULLABLE;
  return SQL_SUCCESS;
}
