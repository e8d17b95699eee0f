// Little-endian records of the root's files (service states, event logs):
// a writer, and a reader that checks every count and length against what
// is left, so a damaged file is refused instead of followed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace hb {

class record_writer {
 public:
  void u16(uint32_t v) { put(&v, 2); }
  void u32(uint32_t v) { put(&v, 4); }
  void u64(uint64_t v) { put(&v, 8); }
  // A text of at most 65535 bytes, counted.
  void text(const std::string& s) {
    size_t n = s.size() < 0xFFFF ? s.size() : 0xFFFF;
    u16(static_cast<uint32_t>(n));
    bytes_.append(s, 0, n);
  }
  void blob(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    bytes_ += s;
  }
  std::string& bytes() { return bytes_; }

 private:
  void put(const void* p, size_t n) { bytes_.append(static_cast<const char*>(p), n); }
  std::string bytes_;
};

class record_reader {
 public:
  record_reader(const char* data, size_t size) : p_(data), left_(size) {}
  bool u16(uint32_t& v) {
    uint16_t x;
    if (!get(&x, 2)) return false;
    v = x;
    return true;
  }
  bool u32(uint32_t& v) { return get(&v, 4); }
  bool u64(uint64_t& v) { return get(&v, 8); }
  bool text(std::string& s) {
    uint32_t n;
    return u16(n) && take(n, s);
  }
  bool blob(std::string& s) {
    uint32_t n;
    return u32(n) && take(n, s);
  }
  // Steps into a part of n bytes: the rest of the reader is what follows.
  bool sub(size_t n, record_reader& part) {
    if (n > left_) return false;
    part = record_reader(p_, n);
    p_ += n;
    left_ -= n;
    return true;
  }
  size_t left() const { return left_; }

 private:
  bool get(void* out, size_t n) {
    if (n > left_) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    left_ -= n;
    return true;
  }
  bool take(size_t n, std::string& s) {
    if (n > left_) return false;
    s.assign(p_, n);
    p_ += n;
    left_ -= n;
    return true;
  }
  const char* p_;
  size_t left_;
};

}  // namespace hb
