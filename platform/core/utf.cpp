// UTF-8 and UTF-16, the one converter of the layer (the "ANSI" code page is
// UTF-8, WCHAR is UTF-16); the resource compiler uses it too.
#include "core/utf.h"

namespace hb {

size_t utf8_decode(const unsigned char* s, size_t n, char32_t& cp) {
  if (n == 0) return 0;
  unsigned char c = s[0];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
  else return 0;
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void utf16_append(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

size_t utf16_decode(const char16_t* s, size_t n, char32_t& cp) {
  char32_t c = s[0];
  if (c >= 0xD800 && c <= 0xDBFF && n > 1 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    cp = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
    return 2;
  }
  cp = c;
  return 1;
}

std::string narrow(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    i += utf16_decode(s.data() + i, s.size() - i, c);
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    utf8_append(out, c);
  }
  return out;
}

std::string narrow(const char16_t* s) { return s ? narrow(std::u16string_view(s)) : std::string(); }

std::u16string widen(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t len = utf8_decode(p + i, s.size() - i, cp);
    if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    i += len;
    utf16_append(out, cp);
  }
  return out;
}

}  // namespace hb
