// Conversions between the engine's value kinds with the language's rules:
// Empty as 0 or "", numeric texts, True as -1, rounding half to even.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <hbscript/value.h>

namespace hb::script {

// The number a text stands for: blanks around, a sign, digits with a point
// and an exponent, or the &H form. Nothing when the text is no number.
std::optional<double> parse_number(std::u16string_view text);

// Raise 13 (Type mismatch) for a value without a number, 6 (Overflow) when
// the number does not fit.
double to_double(const value& v);
int32_t to_long(const value& v);     // rounded half to even
int32_t to_integer(const value& v);  // rounded, Integer range
bool to_bool(const value& v);
// Rounds half to even into a Long; 6 when outside.
int32_t round_to_long(double d);

std::u16string number_text(double d);
text to_text(const value& v);
void append_text(text& out, const value& v);
// Raises 7 when a string of `size` units may not be built.
void check_string_size(size_t size);

// A value of the narrowest of Integer, Long and Double that holds n.
value from_int64(int64_t n, bool allow_integer);

}  // namespace hb::script
