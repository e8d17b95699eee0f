/*
 * Matches identifiers against keywords and turns the raw contents of string tokens into UTF-16
 * text or bytes. Both decoders share one walker, which splits the contents into literal runs and
 * escaped units and hands them over in order; the decoders differ in how they append each part and
 * in how many hex digits an escape may take. A malformed hex escape is thrown as an error at the
 * token's location.
 */
#include "tokens.h"

#include <strings.h>

#include "core/utf.h"

namespace hb::rc {

bool Token::keyword(const char* t) const {
  return kind == TokenKind::Ident && ::strcasecmp(text.c_str(), t) == 0;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks the raw contents, handing literal runs and escaped code units to the
// two callbacks. A doubled quote stands for one quote, as in the platform's
// own script language.
template <typename Literal, typename Unit>
void walk_escapes(const Token& t, Literal literal, Unit unit, int max_hex) {
  const std::string& s = t.text;
  std::string run;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') { run += '"'; ++i; continue; }
    if (c != '\\' || i + 1 >= s.size()) { run += c; continue; }
    // The pending run has to go out before the escaped unit, or the output would change order.
    literal(run);
    run.clear();
    char e = s[++i];
    switch (e) {
      case 'n': unit(0x0A); break;
      case 'r': unit(0x0D); break;
      case 't': unit(0x09); break;
      case 'a': unit(0x08); break;
      case 'b': unit(0x08); break;
      case 'f': unit(0x0C); break;
      case 'v': unit(0x0B); break;
      case '\\': unit('\\'); break;
      case '"': unit('"'); break;
      case '\'': unit('\''); break;
      case 'x': case 'X': {
        uint32_t v = 0;
        int n = 0;
        while (n < max_hex && i + 1 < s.size() && hex_digit(s[i + 1]) >= 0) v = v * 16 + hex_digit(s[++i]), ++n;
        if (n == 0) throw CompileError(t.where, "\\x without hex digits in a string");
        unit(v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          uint32_t v = e - '0';
          int n = 1;
          while (n < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') v = v * 8 + (s[++i] - '0'), ++n;
          unit(v);
        } else {
          // An unknown escape keeps its backslash, so "\q" stays two characters.
          run += '\\';
          run += e;
        }
    }
  }
  literal(run);
}

}  // namespace

std::u16string decode_wide(const Token& t) {
  std::u16string out;
  walk_escapes(
      t, [&](const std::string& run) { out += widen(run); },
      [&](uint32_t u) { out.push_back(static_cast<char16_t>(u)); }, 4);
  return out;
}

std::string decode_narrow(const Token& t) {
  std::string out;
  walk_escapes(
      t, [&](const std::string& run) { out += run; },
      [&](uint32_t u) { out.push_back(static_cast<char>(u & 0xFF)); }, 2);
  return out;
}

}  // namespace hb::rc
