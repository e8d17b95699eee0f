// Format(value, format) for number and date patterns.
#include "access_format.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "access_dates.h"
#include "access_numbers.h"

namespace hb::odbc {
namespace {

// A pattern's pieces: placeholders and other codes, and literal text.
struct piece {
  bool literal = false;
  std::string text;
};

// Splits a pattern into literal runs ("quoted", \x, separators) and codes
// (runs of the same letter, 0 # . , %, AM/PM); false on a character that is
// neither.
bool pieces_of(const std::string& pattern, std::vector<piece>& out) {
  // Each turn takes one whole piece and moves i past it, so the order of the tests decides how a
  // character is read. "yyyy-mm" gives the codes "yyyy" and "mm" with the literal "-" between
  // them.
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '"') {
      const size_t close = pattern.find('"', i + 1);
      // An opening quote with no partner makes the whole pattern unreadable. The text between the
      // quotes is taken as it stands, so a digit or letter code there stays literal.
      if (close == std::string::npos) return false;
      out.push_back({true, pattern.substr(i + 1, close - i - 1)});
      i = close + 1;
    } else if (c == '\\' && i + 1 < pattern.size()) {
      // Only the one character after the backslash becomes literal. A backslash that ends the
      // pattern doesn't come here and falls through to the refusal at the bottom.
      out.push_back({true, pattern.substr(i + 1, 1)});
      i += 2;
    } else if (strncasecmp(pattern.c_str() + i, "AM/PM", 5) == 0) {
      out.push_back({false, "AM/PM"});
      i += 5;
    } else if (std::string("-+$()/: ").find(c) != std::string::npos) {
      out.push_back({true, std::string(1, c)});
      ++i;
    } else if (std::string("0#.,%").find(c) != std::string::npos) {
      // Number codes stay single pieces, unlike the letters below, because section_of counts them
      // one by one.
      out.push_back({false, std::string(1, c)});
      ++i;
    } else if (std::string("ymdhnsYMDHNS").find(c) != std::string::npos) {
      size_t j = i;
      while (j < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[j])) ==
                                       std::tolower(static_cast<unsigned char>(c)))
        ++j;
      // A run ignores case and is stored in lower case, so "YYyy" becomes "yyyy". Its length isn't
      // checked here: "yyy" is a piece too, and is refused later by format_date or section_of.
      std::string code = pattern.substr(i, j - i);
      for (auto& k : code) k = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
      out.push_back({false, code});
      i = j;
    } else {
      return false;
    }
  }
  return true;
}

// Decides for access_format whether a pattern is for dates. The text must equal a listed code, so
// a run of the wrong length such as "yyy" doesn't count.
bool date_code(const piece& p) {
  static const char* const codes[] = {"yy", "yyyy", "m", "mm", "mmm", "mmmm", "d", "dd", "ddd", "dddd",
                                      "h", "hh", "n", "nn", "s", "ss", "AM/PM"};
  if (p.literal) return false;
  for (const char* c : codes)
    if (p.text == c) return true;
  return false;
}

// Pads to two digits: 7 gives "07" and 12 stays "12".
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A day number by the date codes; false when a code is none of them.
bool format_date(double days, const std::vector<piece>& pieces, std::string& out) {
  const auto t = parts_from_days(days);
  if (!t) return false;
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  static const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                         "Saturday"};
  // Day 0, 30 December 1899, was a Saturday.
  const long day = static_cast<long>(std::trunc(days));
  // Adding 6 puts day 0 on index 6, Saturday, and day 1 on index 0, Sunday. The remainder of a
  // negative number can be negative in C++, so 7 is added and the remainder taken again: day -8
  // gives -2, then 5, Friday.
  const int weekday = static_cast<int>(((day + 6) % 7 + 7) % 7);
  // Looked up over the whole pattern first, because the hour usually comes before the AM/PM that
  // changes it.
  const bool twelve = std::any_of(pieces.begin(), pieces.end(), [](const piece& p) { return !p.literal && p.text == "AM/PM"; });
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour12 = t->hour % 12 == 0 ? 12 : t->hour % 12;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const piece& p = pieces[k];
    if (p.literal) {
      out += p.text;
      continue;
    }
    // m is the minute right after an hour or right before a second.
    auto neighbour = [&](long step) {
      // Literals are stepped over, so in "hh:mm" the code before "mm" is "hh" and not the colon.
      for (long j = static_cast<long>(k) + step; j >= 0 && j < static_cast<long>(pieces.size()); j += step)
        if (!pieces[static_cast<size_t>(j)].literal) return pieces[static_cast<size_t>(j)].text;
      // At either end of the pattern the empty text equals no code, so a lone "mm" stays a month.
      return std::string();
    };
    const std::string before = neighbour(-1), after = neighbour(1);
    // In "yyyy-mm-dd hh:mm" the first "mm" stands between "yyyy" and "dd" and is the month; the
    // second follows "hh" and is the minute. In "mm:ss" the code after it decides.
    const bool minute = (p.text == "m" || p.text == "mm") &&
                        (before == "h" || before == "hh" || after == "s" || after == "ss");
    const std::string& c = p.text;
    // Number codes reach the final else and are refused. That includes the point, so "dd.mm.yyyy"
    // needs its points quoted or escaped.
    if (c == "yyyy") out += std::to_string(t->year);
    else if (c == "yy") out += two(t->year % 100);
    else if (minute || c == "n" || c == "nn") out += (c.size() == 2 ? two(t->minute) : std::to_string(t->minute));
    else if (c == "m") out += std::to_string(t->month);
    else if (c == "mm") out += two(t->month);
    else if (c == "mmm") out += std::string(months[t->month - 1]).substr(0, 3);
    else if (c == "mmmm") out += months[t->month - 1];
    else if (c == "d") out += std::to_string(t->day);
    else if (c == "dd") out += two(t->day);
    else if (c == "ddd") out += std::string(weekdays[weekday]).substr(0, 3);
    else if (c == "dddd") out += weekdays[weekday];
    else if (c == "h") out += std::to_string(twelve ? hour12 : t->hour);
    else if (c == "hh") out += two(twelve ? hour12 : t->hour);
    else if (c == "s") out += std::to_string(t->second);
    else if (c == "ss") out += two(t->second);
    else if (c == "AM/PM") out += t->hour < 12 ? "AM" : "PM";
    else return false;
  }
  return true;
}

// One section of a number pattern: literals before and after the digits.
struct number_section {
  // "$#,##0.00" fills this with the prefix "$", one whole zero, grouping, a point and two fraction
  // zeros.
  std::string prefix, suffix;
  int whole_zeros = 0;     // digits shown at least before the point
  bool grouped = false;    // thousands separated by commas
  bool point = false;
  int fraction_zeros = 0;  // digits after the point shown always
  int fraction_hashes = 0; // and shown when not zero
  bool percent = false;
  bool digits = false;     // a section of literals alone shows no number
};

bool section_of(const std::vector<piece>& pieces, number_section& s) {
  // A section must read as prefix, digits, suffix. The first flag moves literal text from the
  // prefix to the suffix; the second closes the digits once a suffix has begun.
  bool digits_seen = false, digits_done = false;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const piece& p = pieces[k];
    const bool placeholder = !p.literal && (p.text == "0" || p.text == "#");
    if (p.literal || p.text == "%") {
      const std::string text = p.literal ? p.text : "%";
      // A percent sign is shown like literal text and also has format_number multiply by 100. A
      // quoted or escaped one is only text.
      if (p.text == "%" && !p.literal) s.percent = true;
      if (digits_seen) {
        digits_done = true;
        s.suffix += text;
      } else {
        s.prefix += text;
      }
      continue;
    }
    // "000-000" is refused here: the "-" went to the suffix, and another placeholder follows it.
    if (digits_done) return false;  // literals between placeholders
    digits_seen = s.digits = true;
    if (p.text == ".") {
      if (s.point) return false;
      s.point = true;
    } else if (p.text == ",") {
      // A separator of thousands stands between placeholders before the point.
      const bool next_digit = k + 1 < pieces.size() && !pieces[k + 1].literal &&
                              (pieces[k + 1].text == "0" || pieces[k + 1].text == "#");
      // "#,##0" passes, while "0," and "0.0,0" are refused.
      if (s.point || !next_digit) return false;
      s.grouped = true;
    } else if (placeholder) {
      // A # before the point isn't counted, since whole digits are shown in full anyway. It only
      // marks the section as one with digits.
      if (s.point) (p.text == "0" ? s.fraction_zeros : s.fraction_hashes) += 1;
      else if (p.text == "0") ++s.whole_zeros;
      // Zeros must come first after the point: "0.0#" is accepted and "0.#0" refused, so two
      // counts are enough to describe the fraction.
      if (s.point && p.text == "0" && s.fraction_hashes > 0) return false;  // 0 after #
    } else {
      return false;
    }
  }
  return true;
}

// Whole digits with a comma between each group of three.
std::string grouped(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t k = 0; k < digits.size(); ++k) {
    // A comma goes in where the digits left are a multiple of three: "1234567" gets one before
    // "234" and one before "567". The test on k keeps "123" from starting with a comma.
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

std::string format_number(double v, const number_section& s) {
  // Without placeholders the literal text is the whole answer, and the value isn't looked at.
  if (!s.digits) return s.prefix + s.suffix;
  if (s.percent) v *= 100;
  const int places = s.fraction_zeros + s.fraction_hashes;
  // The sign is dropped here and left to access_format. Halves round away from zero, so 2.5 in "0"
  // shows as "3".
  std::string text = rounded_text(std::fabs(v), places, false);
  std::string whole = text.substr(0, text.find('.'));
  // With no places the text has no point. Then find gives npos, npos + 1 wraps to 0, and the whole
  // digits would be taken for a fraction, hence the test.
  std::string fraction = places > 0 ? text.substr(text.find('.') + 1) : "";
  // Zeros held only by a # are removed: 1.5 in "0.0##" is first "1.500" and becomes "1.5". The
  // places written as 0 stay.
  while (static_cast<int>(fraction.size()) > s.fraction_zeros && !fraction.empty() && fraction.back() == '0')
    fraction.pop_back();
  // In "#.##" the value 0.5 shows as ".5".
  if (whole == "0" && s.whole_zeros == 0) whole.clear();
  // Zeros and separators are added in one pass each: a pattern of many
  // placeholders costs time in proportion to its length.
  if (static_cast<int>(whole.size()) < s.whole_zeros)
    whole.insert(0, static_cast<size_t>(s.whole_zeros) - whole.size(), '0');
  // Grouping comes after the padding, so added zeros are separated too: 12 in "0,000" becomes
  // "0012" and then "0,012".
  if (s.grouped) whole = grouped(whole);
  std::string out = s.prefix + whole;
  // The point stays even when the fraction has been emptied: 3 in "#.##" shows as "3.".
  if (s.point) out += "." + fraction;
  return out + s.suffix;
}

// Turns a named format into its pattern, in any case of letters, and hands other formats back
// unchanged. "General Number" becomes an empty pattern, which access_format answers with the
// value's plain text.
std::string named(const std::string& format) {
  static const char* const names[][2] = {{"general number", ""},  {"fixed", "0.00"},
                                         {"standard", "#,##0.00"}, {"percent", "0.00%"}};
  for (const auto& n : names)
    if (strcasecmp(format.c_str(), n[0]) == 0) return n[1];
  return format;
}

std::optional<std::string> refused(const std::string& format, std::string& error) {
  error = "The format '" + format + "' is not supported";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> null_format(const std::string& format) {
  std::vector<std::string> sections(1);
  bool quoted = false;
  for (char c : format) {
    // The quotes are kept in the section because pieces_of needs them to find the literal text.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) sections.emplace_back();
    else sections.back() += c;
  }
  std::vector<piece> pieces;
  // Only the fourth section is parsed, so the other three can't cause a failure here. An empty
  // fourth section gives an empty text, not nullopt.
  if (sections.size() != 4 || !pieces_of(sections[3], pieces)) return std::nullopt;
  std::string out;
  for (const piece& p : pieces) out += p.literal ? p.text : std::string();
  return out;
}

std::optional<std::string> access_format(const cell_value& value, const std::string& format, std::string& error) {
  const std::optional<cell_value> number = number_of(value);
  for (const char* pair : {"Yes/No", "True/False", "On/Off"}) {
    if (strcasecmp(format.c_str(), pair) != 0) continue;
    const std::string names = pair;
    const size_t slash = names.find('/');
    if (!number) return text_of(access_type::expression, value);
    // Any number but zero is the first word, so both -1 and 1 give "Yes".
    const bool yes = number->type == SQLITE_INTEGER ? number->i != 0 : number->d != 0;
    return yes ? names.substr(0, slash) : names.substr(slash + 1);
  }
  const std::string pattern = named(format);
  if (pattern.empty()) return text_of(access_type::expression, value);  // General Number
  std::vector<std::string> sections(1);
  for (char c : pattern) {
    if (c == ';') sections.emplace_back();
    else sections.back() += c;
  }
  std::vector<std::vector<piece>> parsed(sections.size());
  for (size_t k = 0; k < sections.size(); ++k)
    if (sections.size() > 4 || !pieces_of(sections[k], parsed[k])) return refused(format, error);
  // The first section alone decides between a date and a number pattern.
  const bool dates = std::any_of(parsed[0].begin(), parsed[0].end(), date_code);
  if (dates) {
    std::optional<double> days;
    // The number is tried first, so a text such as "2.5" is a count of days. Only a text that
    // isn't a number is read as a date.
    if (number) days = number->type == SQLITE_INTEGER ? static_cast<double>(number->i) : number->d;
    else if (value.type == SQLITE_TEXT) days = parse_access_date(value.bytes);
    if (!days) return text_of(access_type::expression, value);
    std::string out;
    if (sections.size() > 1 || !format_date(*days, parsed[0], out)) return refused(format, error);
    return out;
  }
  std::vector<number_section> numbers(sections.size());
  // The first section must have a placeholder; later ones may be empty or plain text. This comes
  // before the test for a number, so an unsupported number pattern is refused even when the value
  // is a text.
  for (size_t k = 0; k < sections.size(); ++k)
    if (!section_of(parsed[k], numbers[k]) || (k == 0 && !numbers[0].digits)) return refused(format, error);
  if (!number) return text_of(access_type::expression, value);
  const double v = number->type == SQLITE_INTEGER ? static_cast<double>(number->i) : number->d;
  const number_section& first = numbers[0];
  // The zero section serves a value that shows as zero in the first (its
  // digits, not the literal text around them).
  number_section digits_only = first;
  digits_only.prefix.clear();
  digits_only.suffix.clear();
  // Zero is judged after rounding: 0.004 in "0.00" shows "0.00" and counts as zero. The literals
  // are left out because a digit in a prefix would hide that.
  const bool shows_zero = format_number(v, digits_only).find_first_of("123456789") == std::string::npos;
  // The third section is given 0 and not v, since with more places it could show the rest of a
  // value such as 0.004.
  if (shows_zero && numbers.size() > 2 && !sections[2].empty()) return format_number(0, numbers[2]);
  // The negative section gets the value without its sign and brings its own marks: -5 in "0;(0)"
  // shows as "(5)".
  if (v < 0 && numbers.size() > 1 && !sections[1].empty()) return format_number(-v, numbers[1]);
  const std::string shown = format_number(v, first);
  // The minus goes before the prefix, so -5 in "$0" is "-$5". A value rounded to zero gets none:
  // -0.004 in "0.00" is "0.00".
  return v < 0 && !shows_zero ? "-" + shown : shown;
}

}  // namespace hb::odbc
