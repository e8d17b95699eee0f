// The printf conversions of a text, to check a translation takes the same arguments.
#include "base/resources/format_check.h"

namespace {
bool is_flag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'\''; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_length(char16_t c) {
  return c == u'h' || c == u'l' || c == u'L' || c == u'q' || c == u'j' || c == u'z' || c == u't' || c == u'w' ||
         c == u'I' || c == u'3' || c == u'2' || c == u'6' || c == u'4';
}
bool is_conversion(char16_t c) {
  return std::u16string_view(u"diouxXeEfFgGaAcCsSpn").find(c) != std::u16string_view::npos;
}
}  // namespace

std::u16string printf_conversions(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i++] != u'%') continue;
    if (i < text.size() && text[i] == u'%') {
      ++i;
      continue;
    }
    std::u16string piece;
    size_t j = i;
    while (j < text.size() && is_flag(text[j])) ++j;
    if (j < text.size() && text[j] == u'*') piece += u'*', ++j;
    while (j < text.size() && is_digit(text[j])) ++j;
    if (j < text.size() && text[j] == u'.') {
      ++j;
      if (j < text.size() && text[j] == u'*') piece += u'*', ++j;
      while (j < text.size() && is_digit(text[j])) ++j;
    }
    while (j < text.size() && is_length(text[j])) piece += text[j++];
    if (j < text.size() && is_conversion(text[j])) {
      // %i takes what %d takes.
      piece += text[j] == u'i' ? u'd' : text[j];
      out += piece;
      out += u';';
      i = j + 1;
    }
  }
  return out;
}

bool same_printf_conversions(std::u16string_view original, std::u16string_view translated) {
  return printf_conversions(original) == printf_conversions(translated);
}
