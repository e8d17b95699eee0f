// The Access functions SQLite lacks, under the names the dialect rewrites to.
#include <cmath>

#include "access_dates.h"
#include "date_markers.h"
#include "driver.h"

namespace hb::odbc {
namespace {

// A date number from a number, or from a date text; nullopt otherwise.
std::optional<double> date_arg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
      return parse_access_date(reinterpret_cast<const char*>(sqlite3_value_text(v)));
    default: return std::nullopt;
  }
}

void now(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_double(c, date_number_now()); }

void today(sqlite3_context* c, int, sqlite3_value**) {
  sqlite3_result_double(c, std::floor(date_number_now()));
}

void datevalue(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  auto d = date_arg(a[0]);
  if (!d) return sqlite3_result_error(c, "Data type mismatch in criteria expression", -1);
  sqlite3_result_double(c, std::floor(*d));
}

void cdate(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  auto d = date_arg(a[0]);
  if (!d) return sqlite3_result_error(c, "Data type mismatch in criteria expression", -1);
  sqlite3_result_double(c, *d);
}

void cstr(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  cell_value v = value_from_sqlite(a[0]);
  std::string s = text_of(access_type::expression, v);
  sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// A date read as a text (joined by &, given to CStr, UCase or LCase): the
// General Date form. A text stays as it is.
void date_text(sqlite3_context* c, int, sqlite3_value** a) {
  switch (sqlite3_value_type(a[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      const std::string s = general_date_text(sqlite3_value_double(a[0]));
      return sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    default: return sqlite3_result_value(c, a[0]);
  }
}

// hb_bound_datetext(value, n): a value computed from marker n, shown as a
// date where the statement stepping binds a date to that marker.
void bound_date_text(sqlite3_context* c, int, sqlite3_value** a) {
  const stmt_handle* s = stepping_statement();
  if (!s || !bound_as_date(s, static_cast<long>(sqlite3_value_int64(a[1])))) return sqlite3_result_value(c, a[0]);
  date_text(c, 1, a);
}

// Access's &: the operands' texts joined, a NULL taken as an empty text; NULL
// only when every operand is.
void concatenate(sqlite3_context* c, int n, sqlite3_value** a) {
  std::string joined;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (sqlite3_value_type(a[i]) == SQLITE_NULL) continue;
    any = true;
    joined += text_of(access_type::expression, value_from_sqlite(a[i]));
  }
  if (!any) return sqlite3_result_null(c);
  sqlite3_result_text(c, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
}

// A number computed for a currency column, rounded to its amount: the very
// REAL the same literal gives. Any other value goes on as it is, for the
// column's check to judge.
void currency_amount(sqlite3_context* c, int, sqlite3_value** a) {
  const cell_value v = value_from_sqlite(a[0]);
  const auto units = v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT ? currency_units(access_type::currency, v)
                                                                        : std::nullopt;
  if (!units) return sqlite3_result_value(c, a[0]);
  sqlite3_result_double(c, currency_cell(access_type::currency, *units).d);
}

void int_part(sqlite3_context* c, int, sqlite3_value** a) {
  switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: return sqlite3_result_null(c);
    case SQLITE_INTEGER: return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    default: sqlite3_result_double(c, std::floor(double_of(value_from_sqlite(a[0]))));
  }
}

// A subquery read as one value: true for a count of its rows up to one, an
// error beyond.
void single(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_int64(a[0]) > 1)
    return sqlite3_result_error(c, "At most one record can be returned by this subquery", -1);
  sqlite3_result_int(c, 1);
}

}  // namespace

void register_functions(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "hb_now", 0, SQLITE_UTF8, nullptr, now, nullptr, nullptr);
  sqlite3_create_function(db, "hb_date", 0, SQLITE_UTF8, nullptr, today, nullptr, nullptr);
  sqlite3_create_function(db, "hb_datevalue", 1, det, nullptr, datevalue, nullptr, nullptr);
  sqlite3_create_function(db, "hb_cdate", 1, det, nullptr, cdate, nullptr, nullptr);
  sqlite3_create_function(db, "hb_cstr", 1, det, nullptr, cstr, nullptr, nullptr);
  sqlite3_create_function(db, "hb_datetext", 1, det, nullptr, date_text, nullptr, nullptr);
  // Not deterministic: its answer depends on how the statement is bound.
  sqlite3_create_function(db, kBoundDateText, 2, SQLITE_UTF8, nullptr, bound_date_text, nullptr, nullptr);
  sqlite3_create_function(db, "hb_cat", -1, det, nullptr, concatenate, nullptr, nullptr);
  sqlite3_create_function(db, "hb_currency", 1, det, nullptr, currency_amount, nullptr, nullptr);
  sqlite3_create_function(db, "hb_int", 1, det, nullptr, int_part, nullptr, nullptr);
  sqlite3_create_function(db, "hb_single", 1, det, nullptr, single, nullptr, nullptr);
  register_text_functions(db);
  register_arithmetic(db);
  register_currency(db);
  register_values(db);
}

}  // namespace hb::odbc
