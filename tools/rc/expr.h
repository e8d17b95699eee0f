// Integer expressions of the script language (C operators and precedence).
#pragma once

#include <functional>
#include <optional>

#include "tokens.h"

namespace hb::rc {

struct Number {
  int64_t value = 0;
  bool is_long = false;  // an operand carried the L suffix
};

// Gives an identifier's value, or nothing when it is unknown.
using Resolver = std::function<std::optional<int64_t>(const Token&)>;

// Parses one expression starting at pos and leaves pos after it.
// min_precedence 4 stops before '|' (style lists handle it themselves).
Number parse_expression(const TokenList& toks, size_t& pos, const Resolver& resolve, int min_precedence = 1);

// True when the token can start an expression.
bool starts_expression(const Token& t);

}  // namespace hb::rc
