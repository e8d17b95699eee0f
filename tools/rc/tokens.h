// Tokens of a preprocessed resource script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_error.h"

namespace hb::rc {

enum class token_kind { Ident, Number, String, Punct, End };

struct token {
  token_kind kind = token_kind::End;
  std::string text;       // identifier, punctuation, or a string's raw contents (escapes kept)
  int64_t value = 0;      // numbers
  bool is_long = false;   // number with an L suffix; string written L"..."
  location where;

  bool is(token_kind k, const char* t) const { return kind == k && text == t; }
  bool punct(const char* t) const { return is(token_kind::Punct, t); }
  // Keywords of the script language are case-insensitive.
  bool keyword(const char* t) const;
};

using token_list = std::vector<token>;

// Decodes a string token's escapes: the UTF-16 form (wide strings and every
// text the platform keeps in UTF-16) and the byte form (narrow raw data).
std::u16string decode_wide(const token& t);
std::string decode_narrow(const token& t);

}  // namespace hb::rc
