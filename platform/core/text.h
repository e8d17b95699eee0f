// Unicode helpers shared by the text functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/utf.h"

namespace hb {

// Simple case folding for the scripts the system shows (Latin, Greek,
// Cyrillic); other characters are returned unchanged.
char32_t fold_lower(char32_t c);
char32_t fold_upper(char32_t c);

}  // namespace hb
