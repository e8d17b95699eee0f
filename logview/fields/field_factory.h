// The display type tokens of "Fields" definitions and the typed field each
// one creates; the token's code is the column's display type code, equal to
// the type code of the engine's column names (field_types.h).
#pragma once

#include <cstdint>
#include <memory>

#include "fields/custom_field_info.h"

struct field_type_token {
  const char* token;  // compared without case
  uint32_t code;
  std::unique_ptr<custom_field_info> (*create)();
};

// The 26 tokens in the table's order.
const field_type_token* field_type_tokens(size_t* count);
// The entry of a token, compared without case; null for any other text.
const field_type_token* find_field_type_token(const char* token);
