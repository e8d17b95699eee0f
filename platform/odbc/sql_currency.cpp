// Currency computed as exact amounts: sums, averages, + - and * on whole
// ten-thousandths, each result the double nearest its amount (so that it
// equals the same amount written as a literal) and refused beyond the
// range a currency column takes; and the amounts of a column of a table
// made before, which keeps ten-thousandths.
#include <cstring>

#include "driver.h"

namespace hb::odbc {
namespace {

constexpr const char* kOutOfRange = "Numeric value out of range";

// The argument's amount in ten-thousandths; nullopt for NULL, and (with the
// error set) for a value that is no amount.
std::optional<int64_t> units_arg(sqlite3_context* c, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
  const auto units = currency_units(access_type::currency, value_from_sqlite(v));
  if (!units) sqlite3_result_error(c, "Data type mismatch in criteria expression", -1);
  return units;
}

// An amount, when the range holds it.
void amount_result(sqlite3_context* c, __int128 units) {
  if (units < -kCurrencyMaxUnits || units > kCurrencyMaxUnits) return sqlite3_result_error(c, kOutOfRange, -1);
  sqlite3_result_double(c, static_cast<double>(static_cast<int64_t>(units)) / 10000.0);
}

// a / b rounded half to even, as currency rounds.
__int128 divided(__int128 a, __int128 b) {
  __int128 q = a / b, r = a % b;
  const __int128 twice = (r < 0 ? -r : r) * 2, by = b < 0 ? -b : b;
  const int sign = (a < 0) != (b < 0) ? -1 : 1;
  if (twice > by || (twice == by && q % 2 != 0)) q += sign;
  return q;
}

template <typename F>
void binary(sqlite3_context* c, sqlite3_value** a, F f) {
  const auto x = units_arg(c, a[0]);
  if (!x) return;
  const auto y = units_arg(c, a[1]);
  if (!y) return;
  amount_result(c, f(static_cast<__int128>(*x), static_cast<__int128>(*y)));
}

void add(sqlite3_context* c, int, sqlite3_value** a) { binary(c, a, [](__int128 x, __int128 y) { return x + y; }); }
void subtract(sqlite3_context* c, int, sqlite3_value** a) { binary(c, a, [](__int128 x, __int128 y) { return x - y; }); }
void multiply(sqlite3_context* c, int, sqlite3_value** a) {
  binary(c, a, [](__int128 x, __int128 y) { return divided(x * y, 10000); });
}

// SQLite aligns an aggregate's context to 8 bytes only, less than an
// __int128 needs: the running total is kept as bytes and copied in and out.
struct total {
  unsigned char units[sizeof(__int128)];
  int64_t count;
  bool failed;
};

__int128 units_of(const total& t) {
  __int128 v;
  std::memcpy(&v, t.units, sizeof v);
  return v;
}

void step(sqlite3_context* c, int, sqlite3_value** a) {
  auto* t = static_cast<total*>(sqlite3_aggregate_context(c, sizeof(total)));
  if (!t || t->failed || sqlite3_value_type(a[0]) == SQLITE_NULL) return;
  const auto units = units_arg(c, a[0]);
  if (!units) {
    t->failed = true;
    return;
  }
  const __int128 sum = units_of(*t) + *units;
  std::memcpy(t->units, &sum, sizeof sum);
  ++t->count;
}

void sum_final(sqlite3_context* c) {
  auto* t = static_cast<total*>(sqlite3_aggregate_context(c, 0));
  if (!t || t->failed || t->count == 0) return sqlite3_result_null(c);
  amount_result(c, units_of(*t));
}

void average_final(sqlite3_context* c) {
  auto* t = static_cast<total*>(sqlite3_aggregate_context(c, 0));
  if (!t || t->failed || t->count == 0) return sqlite3_result_null(c);
  amount_result(c, divided(units_of(*t), t->count));
}

// A column of a table made before, read as its amount.
void stored_amount(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  const auto units = currency_units(access_type::scaled_currency, value_from_sqlite(a[0]));
  if (!units) return sqlite3_result_value(c, a[0]);
  sqlite3_result_double(c, static_cast<double>(*units) / 10000.0);
}

// An amount written into such a column: its ten-thousandths.
void scaled_amount(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  const auto units = currency_units(access_type::currency, value_from_sqlite(a[0]));
  if (!units) return sqlite3_result_value(c, a[0]);
  sqlite3_result_int64(c, *units);
}

}  // namespace

void register_currency(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "hb_curadd", 2, det, nullptr, add, nullptr, nullptr);
  sqlite3_create_function(db, "hb_cursub", 2, det, nullptr, subtract, nullptr, nullptr);
  sqlite3_create_function(db, "hb_curmul", 2, det, nullptr, multiply, nullptr, nullptr);
  sqlite3_create_function(db, "hb_cursum", 1, det, nullptr, nullptr, step, sum_final);
  sqlite3_create_function(db, "hb_curavg", 1, det, nullptr, nullptr, step, average_final);
  sqlite3_create_function(db, "hb_amount", 1, det, nullptr, stored_amount, nullptr, nullptr);
  sqlite3_create_function(db, "hb_scaled", 1, det, nullptr, scaled_amount, nullptr, nullptr);
}

}  // namespace hb::odbc
