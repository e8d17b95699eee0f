// The built-in text functions: lengths, parts, searches, case, blanks.
#include <cstdio>

#include "builtins.h"
#include "convert.h"
#include "errors.h"
#include "text_util.h"

namespace hb::script {

namespace {

// A length or position argument: a whole number, never below `lowest`.
int32_t count_arg(const value& v, int32_t lowest) {
  int32_t n = to_long(v);
  if (n < lowest) raise(kInvalidCall);
  return n;
}

// Reads a compare argument: 0 compares exactly, 1 as text, and another number stops the script
// with kInvalidCall.
bool text_mode(const value& v) {
  int32_t n = to_long(v);
  if (n != 0 && n != 1) raise(kInvalidCall);
  return n == 1;
}

// Returns the zero-based index of the first match at or after `from`, or npos. The text comparison
// tries every window of the part's length in turn, so its cost grows with both lengths.
size_t find_from(std::u16string_view s, std::u16string_view part, size_t from, bool by_text) {
  if (!by_text) return s.find(part, from);
  for (size_t p = from; p + part.size() <= s.size(); ++p)
    if (equal_text(s.substr(p, part.size()), part)) return p;
  return std::u16string_view::npos;
}

// An argument as text: a string is read where it is, never copied, so that
// a long one does not count twice against the values' memory bound.
class text_arg {
 public:
  explicit text_arg(const value& v) {
    if (v.type == kind::string) {
      // Only a view is taken here, so the argument must outlive this object and stay unchanged
      // meanwhile.
      view_ = v.s;
    } else {
      converted_ = to_text(v);
      view_ = converted_;
    }
  }
  // A copy's view would still point at the first object's `converted_`, so copying is ruled out.
  text_arg(const text_arg&) = delete;
  text_arg& operator=(const text_arg&) = delete;
  std::u16string_view view() const { return view_; }

 private:
  text converted_;
  std::u16string_view view_;
};

}  // namespace

void builtin_len(const value* a, int, value& out) {
  // Empty is answered as 0 without conversion; other kinds are measured by the length of their
  // text.
  out = value::long_(a[0].type == kind::empty ? 0 : int32_t(text_arg(a[0]).view().size()));
}

void builtin_left(const value* a, int, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  size_t n = size_t(count_arg(a[1], 0));
  // substr cuts a count that is too large down to what is there: Left("abc", 10) gives "abc".
  out = value::string(s.substr(0, n));
}

void builtin_right(const value* a, int, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  size_t n = size_t(count_arg(a[1], 0));
  // The comparison comes first because the subtraction is unsigned and would wrap for n above the
  // length. Right("hello", 2) starts at index 3 and gives "lo".
  out = value::string(n >= s.size() ? s : s.substr(s.size() - n));
}

void builtin_mid(const value* a, int n, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  // Scripts count from 1: Mid("hello", 2, 3) starts at index 1 and gives "ell".
  size_t start = size_t(count_arg(a[1], 1)) - 1;
  size_t length = n > 2 ? size_t(count_arg(a[2], 0)) : s.size();
  // substr throws when the start lies past the end, so that case gives an empty string instead.
  out = value::string(start >= s.size() ? std::u16string_view() : s.substr(start, length));
}

// InStr([start,] text, part[, compare])
void builtin_instr(const value* a, int n, value& out) {
  int32_t start = 1;
  if (n >= 3) {
    // With three or more arguments the first is the start. Moving `a` past it lets the rest read
    // text, part and compare from the same places in both forms, so a compare argument needs all
    // four.
    start = count_arg(a[0], 1);
    ++a;
    --n;
  }
  bool by_text = n >= 3 && text_mode(a[2]);
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  const text_arg part_arg(a[1]);
  const std::u16string_view part = part_arg.view();
  int32_t r = 0;
  if (s.empty()) r = 0;
  else if (part.empty()) r = start <= int32_t(s.size()) ? start : 0;
  else if (size_t(start) <= s.size()) {
    // InStr(3, "abcabc", "b") searches from index 2, finds index 4 and returns 5.
    size_t p = find_from(s, part, size_t(start) - 1, by_text);
    r = p == std::u16string::npos ? 0 : int32_t(p) + 1;
  }
  out = value::long_(r);
}

// InStrRev(text, part[, start[, compare]])
void builtin_instrrev(const value* a, int n, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  const text_arg part_arg(a[1]);
  const std::u16string_view part = part_arg.view();
  int32_t start = n >= 3 ? to_long(a[2]) : -1;
  // -1 stands for the end of the text and must be checked before it is replaced by the length
  // below.
  if (start == 0 || start < -1) raise(kInvalidCall);
  bool by_text = n >= 4 && text_mode(a[3]);
  if (start == -1) start = int32_t(s.size());
  int32_t r = 0;
  if (s.empty()) r = 0;
  else if (part.empty()) r = start;
  else if (size_t(start) <= s.size() && part.size() <= size_t(start)) {
    // A match must end at or before `start`, and the loop walks back from the last such place.
    // InStrRev("abcabc", "bc", 5) tries indexes 3, 2 and 1 and returns 2. Testing before the
    // decrement keeps the unsigned index from wrapping at 0.
    for (size_t p = size_t(start) - part.size() + 1; p-- > 0;) {
      std::u16string_view here = std::u16string_view(s).substr(p, part.size());
      if (by_text ? equal_text(here, part) : here == part) {
        r = int32_t(p) + 1;
        break;
      }
    }
  }
  out = value::long_(r);
}

void builtin_lcase(const value* a, int, value& out) {
  // The temporary text_arg lives until the end of the full expression, so its view is still valid
  // inside lower.
  out = value::string(lower(text_arg(a[0]).view()));
}
void builtin_ucase(const value* a, int, value& out) {
  out = value::string(upper(text_arg(a[0]).view()));
}

void builtin_trim(const value* a, int, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  size_t b = s.find_first_not_of(u' ');
  size_t e = s.find_last_not_of(u' ');
  // Only the space character is trimmed; tabs and line ends stay. A text of nothing but spaces has
  // no first other character and gives an empty string.
  out = value::string(b == std::u16string::npos ? std::u16string_view() : s.substr(b, e - b + 1));
}

void builtin_ltrim(const value* a, int, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  size_t b = s.find_first_not_of(u' ');
  out = value::string(b == std::u16string::npos ? std::u16string_view() : s.substr(b));
}

void builtin_rtrim(const value* a, int, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  size_t e = s.find_last_not_of(u' ');
  out = value::string(e == std::u16string::npos ? std::u16string_view() : s.substr(0, e + 1));
}

// Replace(text, find, with[, start[, count[, compare]]]): the result begins
// at start.
void builtin_replace(const value* a, int n, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  const text_arg find_arg(a[1]);
  const std::u16string_view find = find_arg.view();
  const text_arg with_arg(a[2]);
  const std::u16string_view with = with_arg.view();
  size_t start = n > 3 ? size_t(count_arg(a[3], 1)) : 1;
  int32_t count = n > 4 ? count_arg(a[4], -1) : -1;
  bool by_text = n > 5 && text_mode(a[5]);
  if (start > s.size()) {
    out = value::string(u"");
    return;
  }
  std::u16string_view rest = std::u16string_view(s).substr(start - 1);
  text r;
  size_t at = 0;
  // An empty `find` would match without moving `at` forward, so it skips the loop and the text
  // comes back unreplaced. A count of -1 never reaches 0 and so sets no limit.
  while (!find.empty() && count != 0) {
    size_t p = find_from(rest, find, at, by_text);
    if (p == std::u16string_view::npos) break;
    // Checked before the appends, so that a result that is too long is refused before it is built.
    check_string_size(r.size() + (p - at) + with.size());
    r.append(rest.substr(at, p - at));
    r += with;
    // The search goes on after the match in the source, so inserted text is not searched again:
    // Replace("aa", "a", "aa") gives "aaaa".
    at = p + find.size();
    if (count > 0) --count;
  }
  check_string_size(r.size() + rest.size() - at);
  r.append(rest.substr(at));
  out = value::string(std::move(r));
}

void builtin_strcomp(const value* a, int n, value& out) {
  const text_arg x_arg(a[0]);
  const std::u16string_view x = x_arg.view();
  const text_arg y_arg(a[1]);
  const std::u16string_view y = y_arg.view();
  bool by_text = n > 2 && text_mode(a[2]);
  int c = by_text ? compare_text(x, y) : x.compare(y);
  // Only the sign of a comparison is meaningful, so it is reduced to -1, 0 or 1. Compared exactly,
  // "B" (66) comes before "a" (97).
  out = value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
}

void builtin_space(const value* a, int, value& out) {
  size_t n = size_t(count_arg(a[0], 0));
  check_string_size(n);
  out = value::string(text(n, u' '));
}

void builtin_string(const value* a, int, value& out) {
  size_t n = size_t(count_arg(a[0], 0));
  char16_t c;
  if (a[1].type == kind::string) {
    if (a[1].s.empty()) raise(kInvalidCall);
    c = a[1].s[0];
  } else {
    // The remainder of a negative number is negative in C++, hence the added 256: -1 gives 255,
    // and 321 gives 65, "A".
    c = char16_t(((to_long(a[1]) % 256) + 256) % 256);
  }
  check_string_size(n);
  out = value::string(text(n, c));
}

// Character codes 0 to 255, read as Latin-1.
void builtin_chr(const value* a, int, value& out) {
  int32_t n = to_long(a[0]);
  if (n < 0 || n > 255) raise(kInvalidCall);
  out = value::string(text(1, char16_t(n)));
}

void builtin_asc(const value* a, int, value& out) {
  const text_arg s_arg(a[0]);
  const std::u16string_view s = s_arg.view();
  if (s.empty()) raise(kInvalidCall);
  // A first character above 255 has no code in this range and is reported as "?", 63.
  out = value::integer(s[0] <= 255 ? s[0] : '?');
}

void builtin_hex(const value* a, int, value& out) {
  uint32_t n;
  switch (a[0].type) {
    case kind::empty: n = 0; break;
    // Integer and Boolean are cut to 16 bits, so Hex of an Integer -1 gives FFFF, while a Long -1
    // gives FFFFFFFF.
    case kind::integer: case kind::boolean: n = uint16_t(a[0].i); break;
    default: n = uint32_t(to_long(a[0])); break;
  }
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%X", n);
  out = value::string(text(buf, buf + len));
}

}  // namespace hb::script
