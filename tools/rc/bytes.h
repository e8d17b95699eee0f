// A little-endian byte buffer for the resource forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hb::rc {

// Appends integers low byte first, building wider writes from narrower ones, so a value is cut to
// the width asked for, and align4 pads relative to the start of the buffer.
class byte_writer {
 public:
  void u8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) { u8(v); u8(v >> 8); }
  void u32(uint32_t v) { u16(v); u16(v >> 16); }
  // UTF-16 text and, unless told otherwise, its terminator.
  void wstr(const std::u16string& s, bool terminate = true) {
    for (char16_t c : s) u16(c);
    if (terminate) u16(0);
  }
  void raw(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  void raw(const std::string& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  void align4() { while (b_.size() % 4) b_.push_back(0); }
  // Overwrites bytes already appended, such as a length reserved earlier; at + 1 must be below
  // size().
  void put_u16(size_t at, uint32_t v) {
    b_[at] = static_cast<uint8_t>(v);
    b_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put_u32(size_t at, uint32_t v) {
    put_u16(at, v);
    put_u16(at + 2, v >> 16);
  }
  size_t size() const { return b_.size(); }
  std::vector<uint8_t>& data() { return b_; }
  std::vector<uint8_t> take() { return std::move(b_); }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace hb::rc
