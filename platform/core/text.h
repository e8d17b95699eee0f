// Unicode helpers shared by the text functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hb {

// Decodes one UTF-8 sequence at s (n bytes left); returns its length, or 0
// for an invalid sequence (cp then undefined).
size_t utf8_decode(const unsigned char* s, size_t n, char32_t& cp);
void utf8_append(std::string& out, char32_t cp);
// Simple case folding for the scripts the system shows (Latin, Greek,
// Cyrillic); other characters are returned unchanged.
char32_t fold_lower(char32_t c);
char32_t fold_upper(char32_t c);

// UTF-16 <-> UTF-8 for the layer's W functions (bad units become U+FFFD).
std::string narrow(const char16_t* s);
std::u16string widen(const std::string& s);

}  // namespace hb
