// Case folding and UTF conversion for the engine.
#include "text_util.h"

namespace hb::script {

// Latin, Latin-1, Greek and Cyrillic: the scripts the install texts carry.
char16_t lower_char(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
  // Capitals in these ranges lie 32 below their small letters: 0xC9 becomes 0xE9. 0xD7 is the
  // multiplication sign and 0x3A2 is unassigned.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  // Here a capital is directly followed by its small letter. It is mostly the even code (0x100,
  // 0x101), but the odd one in two ranges (0x139, 0x13A). The codes left out have no such
  // neighbour.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper ? (c & 1) : !(c & 1)) return char16_t(c + 1);
  }
  return c;
}

// The mirror of lower_char; 0xDF and 0xFF come back unchanged, as their capitals are not 32 below.
char16_t upper_char(char16_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper ? !(c & 1) : (c & 1)) return char16_t(c - 1);
  }
  return c;
}

std::u16string lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r) c = lower_char(c);
  return r;
}

std::u16string upper(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r) c = upper_char(c);
  return r;
}

// Orders by the lowered code units, not by a locale; when one text begins the other, the shorter
// comes first, so "ab" against "ABC" gives -1.
int compare_text(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = lower_char(a[i]), y = lower_char(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool equal_text(std::u16string_view a, std::u16string_view b) {
  // Folding maps one unit to one unit, so texts of different lengths can't be equal.
  return a.size() == b.size() && compare_text(a, b) == 0;
}

std::u16string widen(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    // The sequence length from the lead byte; 0 marks a byte that can't start one.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 1) {
      cp = c;
    } else if (n && i + n <= s.size()) {
      cp = c & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        // Only the bytes before the bad one are skipped, so it is read again as a start: E2 41
        // gives U+FFFD and then "A".
        if ((t & 0xC0) != 0x80) { n = k; cp = 0xFFFD; break; }
        cp = (cp << 6) | (t & 0x3F);
      }
    } else {
      n = 1;
    }
    i += n;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += cp > 0x10FFFF ? u'\xFFFD' : char16_t(cp);
    }
  }
  return out;
}

std::string narrow(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A surrogate without its partner becomes U+FFFD.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Copies byte by byte without decoding UTF-8, so it suits ASCII text only.
std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace hb::script
