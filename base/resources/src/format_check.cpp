// Reading the printf conversions of a text, and the rule that decides
// whether a translation may take an original's place.
#include "base/resources/format_check.h"

#include <array>

namespace {

bool is_flag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'\''; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_conversion(char16_t c) {
  return std::u16string_view(u"diouxXeEfFgGaAcCsSpn").find(c) != std::u16string_view::npos;
}

// Length modifiers of both run-times this system formats with, longest first
// so that "I64" is not read as "I" followed by a width.
constexpr std::array<std::u16string_view, 15> kLengths = {u"I64", u"I32", u"hh", u"ll", u"h", u"l", u"L", u"q",
                                                           u"j",  u"z",   u"Z",  u"t",  u"I", u"w", u""};

// Reads one conversion starting just after its '%'; `end` is left after the
// last character looked at.
class conversion_reader {
 public:
  conversion_reader(std::u16string_view text, size_t at) : text(text), at(at) {}

  // The token of the conversion; `writes` tells a %n.
  std::u16string read(bool& writes) {
    std::u16string token;
    read_position(token);
    while (at < text.size() && is_flag(text[at])) ++at;
    read_count(token);
    if (peek() == u'.') {
      ++at;
      read_count(token);
    }
    for (std::u16string_view length : kLengths) {
      if (text.substr(at, length.size()) == length) {
        token += length;
        at += length.size();
        break;
      }
    }
    if (at < text.size() && is_conversion(text[at])) {
      writes = writes || text[at] == u'n';
      // %i takes what %d takes.
      token += text[at] == u'i' ? u'd' : text[at];
      ++at;
      return token;
    }
    return u"?" + token;
  }
  size_t end() const { return at; }

 private:
  char16_t peek() const { return at < text.size() ? text[at] : u'\0'; }
  // "N$": an argument named by its position.
  void read_position(std::u16string& token) {
    size_t j = at;
    while (j < text.size() && is_digit(text[j])) ++j;
    if (j > at && j < text.size() && text[j] == u'$') {
      token += text.substr(at, j + 1 - at);
      at = j + 1;
    }
  }
  // A width or precision: digits, or '*' with its own position maybe.
  void read_count(std::u16string& token) {
    if (peek() == u'*') {
      token += u'*';
      ++at;
      read_position(token);
      return;
    }
    while (at < text.size() && is_digit(text[at])) ++at;
  }

  std::u16string_view text;
  size_t at;
};

// The tokens of every conversion of the text, each closed by ';'.
std::u16string scan(std::u16string_view text, bool& writes) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i++] != u'%') continue;
    if (i < text.size() && text[i] == u'%') {
      ++i;
      continue;
    }
    conversion_reader reader(text, i);
    out += reader.read(writes);
    out += u';';
    i = reader.end();
  }
  return out;
}

}  // namespace

std::u16string printf_conversions(std::u16string_view text) {
  bool writes = false;
  return scan(text, writes);
}

bool same_printf_conversions(std::u16string_view original, std::u16string_view translated) {
  return printf_conversions(original) == printf_conversions(translated);
}

bool translation_fits(std::u16string_view original, std::u16string_view translated) {
  if (translated.empty()) return true;
  bool writes = false;
  const std::u16string tokens = scan(translated, writes);
  if (writes) return false;
  return tokens == printf_conversions(original);
}
