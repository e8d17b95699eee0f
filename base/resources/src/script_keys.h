// Small helpers for the keys of script lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace hb_rc {

// The first run of decimal digits in a key; none without a digit or when
// the number does not fit in 32 bits.
inline std::optional<DWORD> first_number(std::u16string_view key) {
  size_t i = 0;
  while (i < key.size() && !(key[i] >= u'0' && key[i] <= u'9')) ++i;
  if (i == key.size()) return std::nullopt;
  uint64_t n = 0;
  for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i) {
    n = n * 10 + (key[i] - u'0');
    if (n > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<DWORD>(n);
}

inline bool starts_with(std::u16string_view line, std::u16string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

inline std::u16string widen_ascii(const char* text) {
  std::u16string out;
  for (; text && *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

}  // namespace hb_rc
