// The dialect's arithmetic that SQLite computes otherwise: division and Mod
// refusing a zero divisor, Mod on whole numbers, + joining texts, Round half
// to even, Format, and the values a whole-number or yes/no column keeps.
#include <cmath>

#include "access_format.h"
#include "access_numbers.h"
#include "driver.h"

namespace hb::odbc {
namespace {

constexpr const char* kMismatch = "Data type mismatch in criteria expression";
constexpr const char* kDivisionByZero = "Division by zero";
constexpr const char* kOverflow = "Overflow";

// The argument as a number; nullopt (with the error set) for a value that
// is none, and for NULL (without one).
std::optional<cell_value> number_arg(sqlite3_context* c, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
  auto n = number_of(value_from_sqlite(v));
  if (!n) sqlite3_result_error(c, kMismatch, -1);
  return n;
}

// a / b is written a / hb_divisor(b): the divisor as a real number, so the
// division is a real one, and an error where SQLite would give NULL.
void divisor(sqlite3_context* c, int, sqlite3_value** a) {
  const auto n = number_arg(c, a[0]);
  if (!n) return;
  const double d = n->type == SQLITE_INTEGER ? static_cast<double>(n->i) : n->d;
  if (d == 0) return sqlite3_result_error(c, kDivisionByZero, -1);
  sqlite3_result_double(c, d);
}

// A Mod operand: a whole number, a real rounded half to even.
std::optional<long long> whole_operand(sqlite3_context* c, const cell_value& n) {
  if (n.type == SQLITE_INTEGER) return n.i;
  auto w = whole_half_even(n.d);
  if (!w) sqlite3_result_error(c, "Numeric value out of range", -1);
  return w;
}

void modulo(sqlite3_context* c, int, sqlite3_value** a) {
  const auto x = number_arg(c, a[0]);
  if (!x) return;
  const auto y = number_arg(c, a[1]);
  if (!y) return;
  const auto dividend = whole_operand(c, *x);
  if (!dividend) return;
  const auto by = whole_operand(c, *y);
  if (!by) return;
  if (*by == 0) return sqlite3_result_error(c, kDivisionByZero, -1);
  // The remainder takes the dividend's sign.
  sqlite3_result_int64(c, *by == -1 ? 0 : *dividend % *by);
}

// + joins two texts; otherwise it adds numbers (a text that spells one
// counts as that number).
void add(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) return;
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
    std::string joined(reinterpret_cast<const char*>(sqlite3_value_text(a[0])), sqlite3_value_bytes(a[0]));
    joined.append(reinterpret_cast<const char*>(sqlite3_value_text(a[1])), sqlite3_value_bytes(a[1]));
    return sqlite3_result_text(c, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
  }
  const auto x = number_arg(c, a[0]);
  if (!x) return;
  const auto y = number_arg(c, a[1]);
  if (!y) return;
  long long sum = 0;
  if (x->type == SQLITE_INTEGER && y->type == SQLITE_INTEGER && !__builtin_add_overflow(x->i, y->i, &sum))
    return sqlite3_result_int64(c, sum);
  const auto as_double = [](const cell_value& v) { return v.type == SQLITE_INTEGER ? static_cast<double>(v.i) : v.d; };
  const double total = as_double(*x) + as_double(*y);
  // Beyond a Double, Access overflows; a condition never sees the infinity.
  if (std::isinf(total)) return sqlite3_result_error(c, kOverflow, -1);
  sqlite3_result_double(c, total);
}

// Round(x [, places]) half to even on the number's decimal form.
void round_half_even(sqlite3_context* c, int n, sqlite3_value** a) {
  const auto x = number_arg(c, a[0]);
  if (!x) return;
  long long places = 0;
  if (n > 1) {
    if (sqlite3_value_type(a[1]) == SQLITE_NULL) return;
    const auto p = number_of(value_from_sqlite(a[1]));
    if (!p) return sqlite3_result_error(c, kMismatch, -1);
    places = p->type == SQLITE_INTEGER ? p->i : static_cast<long long>(p->d);
    if (places < 0 || places > 300) return sqlite3_result_error(c, "Invalid procedure call or argument", -1);
  }
  if (x->type == SQLITE_INTEGER) return sqlite3_result_int64(c, x->i);
  sqlite3_result_double(c, round_decimal(x->d, static_cast<int>(places), true));
}

void format(sqlite3_context* c, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
    const auto shown = n > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT
                           ? null_format(reinterpret_cast<const char*>(sqlite3_value_text(a[1])))
                           : std::nullopt;
    if (!shown) return sqlite3_result_null(c);
    return sqlite3_result_text(c, shown->data(), static_cast<int>(shown->size()), SQLITE_TRANSIENT);
  }
  const cell_value v = value_from_sqlite(a[0]);
  if (n < 2 || sqlite3_value_type(a[1]) == SQLITE_NULL) {
    const std::string text = text_of(access_type::expression, v);
    return sqlite3_result_text(c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  std::string error;
  const auto text = access_format(v, reinterpret_cast<const char*>(sqlite3_value_text(a[1])), error);
  if (!text) return sqlite3_result_error(c, error.c_str(), -1);
  sqlite3_result_text(c, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
}

// A value put into a byte, short or long column: a real number rounded to a
// whole one half to even, as Access stores it. Anything else goes on as it
// is, for the column's check to judge.
void whole_value(sqlite3_context* c, int, sqlite3_value** a) {
  const auto n = sqlite3_value_type(a[0]) == SQLITE_NULL ? std::nullopt : number_of(value_from_sqlite(a[0]));
  if (!n) return sqlite3_result_value(c, a[0]);
  if (n->type == SQLITE_INTEGER) return sqlite3_result_int64(c, n->i);
  const auto w = whole_half_even(n->d);
  if (!w) return sqlite3_result_double(c, n->d);
  sqlite3_result_int64(c, *w);
}

// A value put into a yes/no column: Yes is -1, as Access keeps it.
void yes_no_value(sqlite3_context* c, int, sqlite3_value** a) {
  const auto n = sqlite3_value_type(a[0]) == SQLITE_NULL ? std::nullopt : number_of(value_from_sqlite(a[0]));
  if (!n) return sqlite3_result_value(c, a[0]);
  const bool yes = n->type == SQLITE_INTEGER ? n->i != 0 : n->d != 0;
  sqlite3_result_int(c, yes ? -1 : 0);
}

}  // namespace

void register_arithmetic(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "hb_divisor", 1, det, nullptr, divisor, nullptr, nullptr);
  sqlite3_create_function(db, "hb_mod", 2, det, nullptr, modulo, nullptr, nullptr);
  sqlite3_create_function(db, "hb_add", 2, det, nullptr, add, nullptr, nullptr);
  sqlite3_create_function(db, "hb_round", 1, det, nullptr, round_half_even, nullptr, nullptr);
  sqlite3_create_function(db, "hb_round", 2, det, nullptr, round_half_even, nullptr, nullptr);
  sqlite3_create_function(db, "hb_format", 1, det, nullptr, format, nullptr, nullptr);
  sqlite3_create_function(db, "hb_format", 2, det, nullptr, format, nullptr, nullptr);
  sqlite3_create_function(db, "hb_whole", 1, det, nullptr, whole_value, nullptr, nullptr);
  sqlite3_create_function(db, "hb_yesno", 1, det, nullptr, yes_no_value, nullptr, nullptr);
}

}  // namespace hb::odbc
