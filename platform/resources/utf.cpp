// Resource texts copied out as UTF-8 without cutting a character.
#include "resources/utf.h"

#include <cstring>
#include <string>

#include "core/utf.h"

namespace hb::res {

size_t to_utf8_into(const WCHAR* s, size_t count, char* out, size_t room) {
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = s[i];
    if (c < 0x80) {  // the common case, without a temporary
      if (n + 1 > room) break;
      out[n++] = static_cast<char>(c);
      continue;
    }
    size_t units = (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) ? 2 : 1;
    std::string one = narrow(std::u16string_view(s + i, units));
    if (n + one.size() > room) break;
    std::memcpy(out + n, one.data(), one.size());
    n += one.size();
    i += units - 1;
  }
  return n;
}

}  // namespace hb::res
