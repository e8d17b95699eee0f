// Counted UTF-16 resource texts into a caller's UTF-8 buffer.
#pragma once

#include <cstddef>

#include "win/types.h"

namespace hb::res {

// Writes as many whole characters as fit into room bytes (no terminator),
// so a cut text stays valid UTF-8; returns the bytes written.
size_t to_utf8_into(const WCHAR* s, size_t count, char* out, size_t room);

}  // namespace hb::res
