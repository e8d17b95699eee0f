// UTF-16 and UTF-8 for the part's texts (the layer's "ANSI" is UTF-8).
#pragma once

#include <string>

#include "win/types.h"

namespace hb::res {

std::string to_utf8(const WCHAR* s, size_t count);
std::u16string to_utf16(const char* s);
// Writes as many whole characters as fit into room bytes (no terminator),
// so a cut text stays valid UTF-8; returns the bytes written.
size_t to_utf8_into(const WCHAR* s, size_t count, char* out, size_t room);

}  // namespace hb::res
