// UTF-8 <-> UTF-16 for the layer's COM texts (OLECHAR is UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace hb::com {

std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);
size_t wide_length(const OLECHAR* s);

}  // namespace hb::com
