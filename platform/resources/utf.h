// UTF-16 and UTF-8 for the part's texts (the layer's "ANSI" is UTF-8).
#pragma once

#include <string>

#include "win/types.h"

namespace hb::res {

std::string to_utf8(const WCHAR* s, size_t count);
std::u16string to_utf16(const char* s);
// The longest prefix of at most max_bytes bytes that ends on a character
// boundary, so a cut text stays valid UTF-8.
size_t utf8_fit(const std::string& s, size_t max_bytes);

}  // namespace hb::res
