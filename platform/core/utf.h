// UTF-8 <-> UTF-16: the one converter every part of the layer uses (and the
// resource compiler with it). Invalid input never fails: each bad byte or
// unpaired surrogate becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hb {

// Decodes one UTF-8 sequence at s (n bytes left); returns its length, or 0
// for an invalid sequence (cp then undefined).
size_t utf8_decode(const unsigned char* s, size_t n, char32_t& cp);
void utf8_append(std::string& out, char32_t cp);
// Decodes one code point at s (n units left, n > 0): a surrogate pair or one
// unit, an unpaired surrogate as itself; returns the units read.
size_t utf16_decode(const char16_t* s, size_t n, char32_t& cp);
// Appends one code point as one unit or a surrogate pair.
void utf16_append(std::u16string& out, char32_t cp);

// UTF-16 -> UTF-8; the pointer form reads up to the NUL (NULL gives "").
std::string narrow(std::u16string_view s);
std::string narrow(const char16_t* s);
// UTF-8 -> UTF-16.
std::u16string widen(std::string_view s);

}  // namespace hb
