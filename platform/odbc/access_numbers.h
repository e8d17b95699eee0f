// Numbers as the dialect computes them: a value read as a number, and
// rounding to a number of places on the value's decimal form (what its
// writer wrote), half to even as Round does or half away from zero as
// Format does.
#pragma once

#include <optional>
#include <string>

#include "values.h"

namespace hb::odbc {

// An INTEGER or a REAL as it is; a text that spells a number whole (blanks
// around it allowed) as that number, an INTEGER when it is a whole number
// that fits; nullopt for anything else.
std::optional<cell_value> number_of(const cell_value& v);
// The shortest decimal text that reads back as v, never in exponent form.
std::string plain_decimal(double v);
// v rounded to places after the point (places >= 0) on its decimal form:
// 2.5 to 2 and 0.125 to 0.12 half to even; 2.5 to 3 half away from zero.
double round_decimal(double v, int places, bool half_even);
// The digits of v rounded so, as text (no exponent; "-" for a negative
// amount that does not round to zero).
std::string rounded_text(double v, int places, bool half_even);
// v rounded to a whole number half to even; nullopt beyond 64 bits.
std::optional<long long> whole_half_even(double v);

// Whether a column keeps whole numbers: a byte, short, long or counter.
bool whole_column(access_type t);
// The number (an INTEGER or a REAL) a whole-number or yes/no column keeps:
// a real rounded to a whole number half to even, Yes as -1. nullopt for a
// number no whole number can hold.
std::optional<cell_value> kept_number(access_type column, const cell_value& number);

}  // namespace hb::odbc
