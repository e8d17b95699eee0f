// A script compiled in memory and registered as the area of a stand-in
// module, so tests read it back through the platform's functions.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_platform_ext.h>

#include "compile.h"

namespace rsrc_test {

class CompiledArea {
 public:
  explicit CompiledArea(const std::string& script, const std::string& name = "test.rc") {
    raw_ = hb::rc::compile_text(script, name, {}).area;
    // The stand-in's "image": one page of header, then the area.
    image_ = static_cast<uint8_t*>(std::aligned_alloc(4096, 4096 + round_up(raw_.size())));
    std::memcpy(image_ + 4096, raw_.data(), raw_.size());
    HbRegisterResourceArea(module(), image_ + 4096, static_cast<DWORD>(raw_.size()));
  }
  ~CompiledArea() {
    HbUnregisterResourceArea(module());
    std::free(image_);
  }
  CompiledArea(const CompiledArea&) = delete;
  CompiledArea& operator=(const CompiledArea&) = delete;

  HMODULE module() const { return reinterpret_cast<HMODULE>(image_); }
  const std::vector<uint8_t>& raw() const { return raw_; }
  uint8_t* area() const { return image_ + 4096; }

  // The bytes of one resource, through FindResourceA and LoadResource.
  std::vector<uint8_t> bytes(WORD type, WORD name) const {
    HRSRC r = FindResourceA(module(), MAKEINTRESOURCEA(name), MAKEINTRESOURCEA(type));
    if (!r) return {};
    auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(module(), r)));
    return std::vector<uint8_t>(p, p + SizeofResource(module(), r));
  }

 private:
  static size_t round_up(size_t n) { return (n + 4095) & ~size_t{4095}; }
  std::vector<uint8_t> raw_;
  uint8_t* image_ = nullptr;
};

// Hand-written expected bytes, little-endian.
class Expect {
 public:
  Expect& u8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); return *this; }
  Expect& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Expect& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Expect& text(const char16_t* s) {  // with its terminator
    for (; *s; ++s) u16(*s);
    return u16(0);
  }
  Expect& pad4() {
    while (b_.size() % 4) b_.push_back(0);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace rsrc_test
