// Numbers read from values, and decimal rounding.
#include "access_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace hb::odbc {

std::optional<cell_value> number_of(const cell_value& v) {
  if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) return v;
  // Blobs and NULL are no numbers; only text is read further.
  if (v.type != SQLITE_TEXT) return std::nullopt;
  const size_t a = v.bytes.find_first_not_of(" \t");
  if (a == std::string::npos) return std::nullopt;
  const std::string text = v.bytes.substr(a, v.bytes.find_last_not_of(" \t") - a + 1);
  cell_value out;
  long long whole = 0;
  const char* end = text.data() + text.size();
  // from_chars doesn't accept a leading plus, so it is stepped over.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  // The whole text must be used up. "12.5" stops at the point and a number beyond 64 bits
  // overflows, so both go on to strtod and become floating.
  if (auto r = std::from_chars(first, end, whole); r.ec == std::errc() && r.ptr == end) {
    out.type = SQLITE_INTEGER;
    out.i = whole;
    return out;
  }
  char* stop = nullptr;
  const double d = std::strtod(text.c_str(), &stop);
  // strtod also reads "inf", "nan" and hexadecimal; a number here is digits.
  if (stop != text.c_str() + text.size() || !std::isfinite(d) ||
      text.find_first_of("xXnN") != std::string::npos)
    return std::nullopt;
  out.type = SQLITE_FLOAT;
  out.d = d;
  return out;
}

std::string plain_decimal(double v) {
  // Without an exponent the largest double has 309 digits, and tiny ones take some 330 characters.
  char buf[400];
  // Gives the shortest digits that read back as the same double, so 2.675 is "2.675" and rounding
  // sees the decimal as written.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string rounded_text(double v, int places, bool half_even) {
  std::string text = plain_decimal(v);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t point = text.find('.');
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  std::string digits = text.substr(0, point) + text.substr(point + 1);
  const size_t whole_digits = point;
  const size_t keep = whole_digits + static_cast<size_t>(places);
  // Padding makes sure that a digit exists at keep. The value must be finite and places not
  // negative.
  digits.resize(std::max(digits.size(), keep + 1), '0');
  // The digit after the last kept one decides, then whether anything follows it.
  const char next = digits[keep];
  const bool beyond = digits.find_first_not_of('0', keep + 1) != std::string::npos;
  std::string kept = digits.substr(0, keep);
  const bool odd = !kept.empty() && (kept.back() - '0') % 2 == 1;
  // 2.345 to two places keeps "234" with a 5 next and nothing beyond: half to even gives "2.34" as
  // 4 is even, otherwise it is "2.35".
  const bool up = next > '5' || (next == '5' && (beyond || !half_even || odd));
  if (up) {
    // The carry runs left through nines: 9.99 to one place keeps "99", which becomes "00" and then
    // "100", read as "10.0".
    size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    if (k == 0) kept.insert(kept.begin(), '1');
    else ++kept[k - 1];
  }
  const size_t whole_len = kept.size() - static_cast<size_t>(places);
  std::string out = whole_len ? kept.substr(0, whole_len) : "0";
  if (places > 0) out += "." + kept.substr(whole_len);
  // A result of only zeros loses its minus.
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  return negative && !zero ? "-" + out : out;
}

double round_decimal(double v, int places, bool half_even) {
  if (!std::isfinite(v)) return v;
  return std::strtod(rounded_text(v, places, half_even).c_str(), nullptr);
}

std::optional<long long> whole_half_even(double v) {
  const double r = round_decimal(v, 0, true);
  // Written so that NaN fails too. The upper bound is excluded because 2^63 doesn't fit in a long
  // long.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return std::nullopt;
  return static_cast<long long>(r);
}

bool whole_column(access_type t) {
  return t == access_type::byte || t == access_type::smallint || t == access_type::integer ||
         t == access_type::counter;
}

std::optional<cell_value> kept_number(access_type column, const cell_value& number) {
  cell_value out;
  out.type = SQLITE_INTEGER;
  if (column == access_type::bit) {
    const bool yes = number.type == SQLITE_INTEGER ? number.i != 0 : number.d != 0;
    // A yes is stored as -1, whatever the nonzero number was.
    out.i = yes ? -1 : 0;
    return out;
  }
  if (number.type == SQLITE_INTEGER) return number;
  // Fractions go to the even neighbour at a half: 2.5 is kept as 2 and 3.5 as 4.
  const auto whole = whole_half_even(number.d);
  if (!whole) return std::nullopt;
  out.i = *whole;
  return out;
}

}  // namespace hb::odbc
