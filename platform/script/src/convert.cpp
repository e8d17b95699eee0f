// Value conversions: numbers from texts, texts from numbers, Booleans.
#include "convert.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "errors.h"
#include "text_util.h"

namespace hb::script {

namespace {

// Turns script values into numbers, Booleans and texts. The number conversions build on one
// another: to_integer narrows what to_long gives, to_long rounds the result of to_double through
// round_to_long, and to_double reads strings with parse_number. Texts come from append_text, which
// to_text calls for a value that is not already a string. No state is kept between calls. A bad
// text makes parse_number return nothing, while the value conversions raise a fault that ends the
// running statement.
bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::optional<double> parse_hex(std::u16string_view t) {
  // Eight digits fill the 32 bits of n, so a longer text is refused before the loop could
  // overflow, even when it only has leading zeros.
  if (t.empty() || t.size() > 8) return std::nullopt;
  uint32_t n = 0;
  for (char16_t c : t) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    n = n * 16 + uint32_t(d);
  }
  // Four digits read as an Integer, more as a Long, both two's complement.
  if (t.size() <= 4) return double(int16_t(uint16_t(n)));
  // The digit count decides, not the size of the number: "FFFF" gives -1, while "0FFFF" gives
  // 65535.
  return double(int32_t(n));
}

}  // namespace

// The whole trimmed text has to be a number. The scan copies the accepted characters into a plain
// char string for strtod, so forms that strtod alone would take, such as "inf" or "0x10", are
// refused here.
std::optional<double> parse_number(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  std::u16string_view t = text.substr(b, e - b);
  // A sign before the & is not accepted. A bare "&H" fails the size test and is then refused below
  // for having no digits.
  if (t.size() > 2 && t[0] == u'&' && (t[1] == u'h' || t[1] == u'H')) return parse_hex(t.substr(2));
  std::string ascii_form;
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii_form += char(t[i++]);
  size_t digits = 0;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') { ascii_form += char(t[i++]); ++digits; }
  if (i < t.size() && t[i] == u'.') {
    ascii_form += '.';
    ++i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') { ascii_form += char(t[i++]); ++digits; }
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ascii_form += 'e';
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii_form += char(t[i++]);
    size_t exp_digits = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') { ascii_form += char(t[i++]); ++exp_digits; }
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  double d = std::strtod(ascii_form.c_str(), nullptr);
  // An exponent too large for a double, as in "1e999", makes strtod return infinity, which counts
  // as no number.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

double to_double(const value& v) {
  switch (v.type) {
    case kind::empty: return 0;
    case kind::integer: case kind::long_: case kind::boolean: return v.i;
    case kind::double_: return v.d;
    case kind::string:
      if (auto n = parse_number(v.s)) return *n;
      raise(kTypeMismatch);
  }
  raise(kTypeMismatch);
}

int32_t round_to_long(double d) {
  double r = std::nearbyint(d);  // the default rounding: to nearest, ties to even
  // The test is written as a negated range so that NaN, which fails both comparisons, also raises.
  // It looks at the rounded number: 2147483647.4 passes, 2147483647.5 becomes 2147483648 and
  // overflows.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) raise(kOverflow);
  return int32_t(r);
}

int32_t to_long(const value& v) {
  if (v.type == kind::integer || v.type == kind::long_ || v.type == kind::boolean) return v.i;
  return round_to_long(to_double(v));
}

int32_t to_integer(const value& v) {
  int32_t n = to_long(v);
  // The range is checked after rounding, so 32767.4 gives 32767 and 32767.5 raises Overflow.
  if (n < -32768 || n > 32767) raise(kOverflow);
  return n;
}

bool to_bool(const value& v) {
  switch (v.type) {
    case kind::empty: return false;
    case kind::integer: case kind::long_: case kind::boolean: return v.i != 0;
    case kind::double_: return v.d != 0;
    case kind::string: {
      std::u16string_view t = v.s;
      while (!t.empty() && blank(t.front())) t.remove_prefix(1);
      while (!t.empty() && blank(t.back())) t.remove_suffix(1);
      if (equal_text(t, u"true")) return true;
      if (equal_text(t, u"false")) return false;
      // The two words are tried before a number. "0" and "&H0" give false, other numbers true, and
      // a text that is neither raises Type mismatch.
      if (auto n = parse_number(v.s)) return *n != 0;
      raise(kTypeMismatch);
    }
  }
  raise(kTypeMismatch);
}

std::u16string number_text(double d) {
  // Negative zero compares equal to zero and would otherwise print as "-0".
  if (d == 0) return u"0";
  char buf[40];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". From 1E+15
  // upwards the exponent form appears.
  std::snprintf(buf, sizeof buf, "%.15G", d);
  return ascii(buf);
}

void append_text(text& out, const value& v) {
  switch (v.type) {
    case kind::empty: return;
    case kind::string:
      // Checked before the append, so a refused string leaves out as it was.
      check_string_size(out.size() + v.s.size());
      out += v.s;
      return;
    case kind::boolean: out += v.i ? u"True" : u"False"; return;
    case kind::integer:
    case kind::long_: {
      char buf[16];
      int n = std::snprintf(buf, sizeof buf, "%d", v.i);
      out.append(buf, buf + n);
      return;
    }
    case kind::double_: out += number_text(v.d); return;
  }
}

text to_text(const value& v) {
  if (v.type == kind::string) return v.s;
  text r;
  append_text(r, v);
  return r;
}

void check_string_size(size_t size) {
  if (size > kMaxStringLength) raise(kOutOfMemory);
}

// With allow_integer, 5 becomes an Integer, without it a Long. 40000 is a Long either way, and
// 3000000000 a Double, which is exact only up to 2^53.
value from_int64(int64_t n, bool allow_integer) {
  if (allow_integer && n >= -32768 && n <= 32767) return value::integer(int32_t(n));
  if (n >= INT32_MIN && n <= INT32_MAX) return value::long_(int32_t(n));
  return value::double_(double(n));
}

}  // namespace hb::script
