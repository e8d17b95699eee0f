// Arithmetic, concatenation, comparison and logical operators.
#include "operators.h"

#include <cmath>

#include "convert.h"
#include "errors.h"

namespace hb::script {

namespace {

// The numeric rank an operand takes part with: 0 Integer (also Empty and
// Boolean), 1 Long, 2 Double (also numeric texts).
int rank(const value& v) {
  switch (v.type) {
    case kind::long_: return 1;
    case kind::double_: case kind::string: return 2;
    default: return 0;
  }
}

// Both operands go to the higher of their two ranks. Ranks 0 and 1 are computed in int64_t, where
// the sum, difference or product of two 32-bit values cannot overflow: 30000 + 30000 gives 60000
// there, and from_int64 then picks the result's type, told by its flag whether both operands had
// rank 0. A numeric text has rank 2, so it makes the result a Double.
void arithmetic(op o, const value& a, const value& b, value& out) {
  int r = rank(a) > rank(b) ? rank(a) : rank(b);
  if (r < 2) {
    int64_t x = a.type == kind::empty ? 0 : a.i, y = b.type == kind::empty ? 0 : b.i;
    int64_t n = o == op::add ? x + y : o == op::sub ? x - y : x * y;
    out = from_int64(n, r == 0);
    return;
  }
  double x = to_double(a), y = to_double(b);
  double d = o == op::add ? x + y : o == op::sub ? x - y : x * y;
  // An infinity or NaN becomes an error here, so it does not get into a script variable.
  if (!std::isfinite(d)) raise(kOverflow);
  out = value::double_(d);
}

void integer_division(op o, const value& a, const value& b, value& out) {
  bool small = rank(a) == 0 && rank(b) == 0;
  int64_t x = to_long(a), y = to_long(b);
  if (y == 0) raise(kDivisionByZero);
  int64_t n = o == op::idiv ? x / y : x % y;
  if (small && (n < -32768 || n > 32767)) small = false;
  if (n < INT32_MIN || n > INT32_MAX) raise(kOverflow);
  out = small ? value::integer(int32_t(n)) : value::long_(int32_t(n));
}

void power(const value& a, const value& b, value& out) {
  double x = to_double(a), y = to_double(b);
  // These cases have no real result: a negative base with a fractional exponent, and zero with a
  // negative exponent. They are caught before std::pow, so that they raise kInvalidCall and not
  // the overflow error.
  if ((x < 0 && y != std::floor(y)) || (x == 0 && y < 0)) raise(kInvalidCall);
  double d = std::pow(x, y);
  if (!std::isfinite(d)) raise(kOverflow);
  out = value::double_(d);
}

// The operand of Not, And, Or, Xor: a Boolean stays one, texts may read as
// True or False, every other value is a whole number.
value logical_operand(const value& v) {
  switch (v.type) {
    case kind::empty: return value::integer(0);
    case kind::integer: case kind::long_: case kind::boolean: return v;
    case kind::double_: return value::long_(round_to_long(v.d));
    case kind::string:
      // A text that is not a number is read as a Boolean; a numeric one is rounded to a Long, so
      // "6" And 3 gives the Long 2.
      if (!parse_number(v.s)) return value::boolean(to_bool(v));
      return value::long_(round_to_long(to_double(v)));
  }
  return v;
}

void logical(op o, const value& a, const value& b, value& out) {
  value x = logical_operand(a), y = logical_operand(b);
  int32_t n = o == op::and_ ? (x.i & y.i) : o == op::or_ ? (x.i | y.i) : (x.i ^ y.i);
  // Two Booleans give a Boolean, a Long on either side gives a Long, and other mixes, such as
  // Boolean with Integer or Empty, give an Integer.
  if (x.type == kind::boolean && y.type == kind::boolean) out = value::boolean(n != 0);
  else if (x.type != kind::long_ && y.type != kind::long_) out = value::integer(n);
  else out = value::long_(n);
}

}  // namespace

// The tests run from the most specific pair of types to the general one. Two texts compare by
// their characters, so "10" is less than "9", while 10 against "9" compares as numbers and is
// greater. Empty equals an empty text and is less than any other text.
int compare_values(const value& a, const value& b) {
  bool a_text = a.type == kind::string, b_text = b.type == kind::string;
  if (a_text && b_text) return a.s.compare(b.s) < 0 ? -1 : a.s == b.s ? 0 : 1;
  if (a.type == kind::empty && b_text) return b.s.empty() ? 0 : -1;
  if (b.type == kind::empty && a_text) return a.s.empty() ? 0 : 1;
  // A number against a text: as numbers when the text is one, else the
  // number is the smaller.
  if (a_text && !parse_number(a.s)) return 1;
  if (b_text && !parse_number(b.s)) return -1;
  if (rank(a) < 2 && rank(b) < 2) {
    int32_t x = a.type == kind::empty ? 0 : a.i, y = b.type == kind::empty ? 0 : b.i;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  double x = to_double(a), y = to_double(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The type is changed after to_text has read the value under its old type; the other way round, a
// number would be read as a text.
void append_in_place(value& a, const value& b) {
  if (a.type != kind::string) {
    a.s = to_text(a);
    a.type = kind::string;
  }
  append_text(a.s, b);
}

void unary(op o, const value& a, value& out) {
  if (o == op::plus) {
    out = a;
    return;
  }
  if (o == op::not_) {
    value x = logical_operand(a);
    if (x.type == kind::boolean) out = value::boolean(x.i == 0);
    else if (x.type == kind::long_) out = value::long_(~x.i);
    else out = value::integer(~x.i);
    return;
  }
  // Operators other than plus and not_ end up here as negation. The value is widened to int64_t
  // first, because the negative of the smallest 32-bit number does not fit in 32 bits.
  switch (a.type) {
    case kind::empty: out = value::integer(0); return;
    case kind::integer: case kind::boolean: out = from_int64(-int64_t(a.i), true); return;
    case kind::long_: out = from_int64(-int64_t(a.i), false); return;
    default: out = value::double_(-to_double(a)); return;
  }
}

// In each case out is written after both operands have been read, so it may be the same object as
// a or b.
void binary(op o, const value& a, const value& b, value& out) {
  switch (o) {
    case op::add:
      // Plus joins two texts, or a text and Empty. With a number on one side it falls through to
      // arithmetic, so "3" + "4" is "34" but "3" + 4 is 7.
      if (a.type == kind::string && (b.type == kind::string || b.type == kind::empty)) {
        check_string_size(a.s.size() + b.s.size());
        out = value::string(a.s + b.s);
        return;
      }
      if (b.type == kind::string && a.type == kind::empty) {
        out = b;
        return;
      }
      [[fallthrough]];
    case op::sub:
    case op::mul: arithmetic(o, a, b, out); return;
    case op::div: {
      double x = to_double(a), y = to_double(b);
      // 0 / 0 raises kOverflow, while any other value divided by zero raises kDivisionByZero.
      if (y == 0) raise(x == 0 ? kOverflow : kDivisionByZero);
      double d = x / y;
      if (!std::isfinite(d)) raise(kOverflow);
      out = value::double_(d);
      return;
    }
    case op::idiv: case op::mod: integer_division(o, a, b, out); return;
    case op::pow: power(a, b, out); return;
    case op::concat: {
      // Built once at its length: no copy of the left text that then grows.
      text s;
      if (a.type == kind::string && b.type == kind::string) {
        check_string_size(a.s.size() + b.s.size());
        s.reserve(a.s.size() + b.s.size());
      }
      append_text(s, a);
      append_text(s, b);
      out = value::string(std::move(s));
      return;
    }
    case op::eq: out = value::boolean(compare_values(a, b) == 0); return;
    case op::ne: out = value::boolean(compare_values(a, b) != 0); return;
    case op::lt: out = value::boolean(compare_values(a, b) < 0); return;
    case op::gt: out = value::boolean(compare_values(a, b) > 0); return;
    case op::le: out = value::boolean(compare_values(a, b) <= 0); return;
    case op::ge: out = value::boolean(compare_values(a, b) >= 0); return;
    case op::and_: case op::or_: case op::xor_: logical(o, a, b, out); return;
    default: raise(kSyntaxError);
  }
}

}  // namespace hb::script
