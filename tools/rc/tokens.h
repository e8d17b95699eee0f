// Tokens of a preprocessed resource script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_error.h"

namespace hb::rc {

enum class TokenKind { Ident, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;       // identifier, punctuation, or a string's raw contents (escapes kept)
  int64_t value = 0;      // numbers
  bool is_long = false;   // number with an L suffix; string written L"..."
  Location where;

  bool is(TokenKind k, const char* t) const { return kind == k && text == t; }
  bool punct(const char* t) const { return is(TokenKind::Punct, t); }
  // Keywords of the script language are case-insensitive.
  bool keyword(const char* t) const;
};

using TokenList = std::vector<Token>;

// Decodes a string token's escapes: the UTF-16 form (wide strings and every
// text the platform keeps in UTF-16) and the byte form (narrow raw data).
std::u16string decode_wide(const Token& t);
std::string decode_narrow(const Token& t);

}  // namespace hb::rc
