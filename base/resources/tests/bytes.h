// Building resource forms byte by byte for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct bytes {
  std::vector<uint8_t> b;
  bytes& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  bytes& chars(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    return *this;
  }
  bytes& text(const std::u16string& s) { return chars(s).u16(0); }
  bytes& ord(uint16_t n) { return u16(0xFFFF).u16(n); }
  bytes& align4() {
    while (b.size() % 4) u8(0);
    return *this;
  }
  bytes& rect(int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return u16(uint16_t(x)).u16(uint16_t(y)).u16(uint16_t(cx)).u16(uint16_t(cy));
  }
  size_t size() const { return b.size(); }
  const uint8_t* data() const { return b.data(); }
};
