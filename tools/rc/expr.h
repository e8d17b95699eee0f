// Integer expressions of the script language (C operators and precedence).
#pragma once

#include <functional>
#include <optional>

#include "tokens.h"

namespace hb::rc {

struct parsed_number {
  int64_t value = 0;
  bool is_long = false;  // an operand carried the L suffix
};

// Operators and parentheses nested deeper than this are refused: far more
// than a script writes, far less than the stack holds.
constexpr int kMaxExpressionDepth = 256;

// Gives an identifier's value, or nothing when it is unknown.
using resolver = std::function<std::optional<int64_t>(const token&)>;

// Parses one expression starting at pos and leaves pos after it.
// min_precedence 4 stops before '|' (style lists handle it themselves).
parsed_number parse_expression(const token_list& toks, size_t& pos, const resolver& resolve,
                               int min_precedence = 1);

// True when the token can start an expression.
bool starts_expression(const token& t);

}  // namespace hb::rc
