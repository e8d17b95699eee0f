// The language's operators over values, with its coercions and its
// Integer -> Long -> Double widening on overflow.
#pragma once

#include <cstdint>

#include <hbscript/value.h>

namespace hb::script {

enum class op : uint8_t {
  pow, neg, plus, mul, div, idiv, mod, add, sub, concat,
  eq, ne, lt, gt, le, ge,
  not_, and_, or_, xor_,
};

void unary(op o, const value& a, value& out);
void binary(op o, const value& a, const value& b, value& out);
// -1, 0 or 1 with the comparison rules of the operators.
int compare_values(const value& a, const value& b);
// Appends b's text to a in place (the & of a variable with itself).
void append_in_place(value& a, const value& b);

}  // namespace hb::script
