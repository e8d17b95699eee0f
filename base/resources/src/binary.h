// Bounded little-endian reading and plain writing of resource forms.
#pragma once

#include <cstring>
#include <string>

#include "base/resources/sz_or_ord.h"

namespace hb_rc {

inline DWORD align4(DWORD n) { return (n + 3u) & ~3u; }

inline BYTE* align4(BYTE* p, const BYTE* origin) {
  return p + (align4(static_cast<DWORD>(p - origin)) - static_cast<DWORD>(p - origin));
}

// Reads from [pos, end); any read past the end marks the reader failed and
// yields zeros, so callers check ok() once at the end of a record.
class byte_reader {
 public:
  byte_reader(const BYTE* start, DWORD size) : start_(start), pos_(start), end_(start + size) {}

  bool ok() const { return ok_; }
  const BYTE* pos() const { return pos_; }
  DWORD offset() const { return static_cast<DWORD>(pos_ - start_); }
  DWORD left() const { return static_cast<DWORD>(end_ - pos_); }
  void seek(DWORD offset) {
    if (offset > static_cast<DWORD>(end_ - start_)) fail();
    else pos_ = start_ + offset;
  }
  // Aligns to 4 bytes from the start of the form; the end of the form
  // counts as aligned.
  void align() {
    DWORD o = align4(offset());
    pos_ = o <= static_cast<DWORD>(end_ - start_) ? start_ + o : end_;
  }

  WORD u16() {
    if (left() < 2) return fail(), 0;
    WORD v;
    std::memcpy(&v, pos_, 2);
    pos_ += 2;
    return v;
  }
  DWORD u32() {
    if (left() < 4) return fail(), 0;
    DWORD v;
    std::memcpy(&v, pos_, 4);
    pos_ += 4;
    return v;
  }
  SHORT s16() { return static_cast<SHORT>(u16()); }
  BYTE u8() {
    if (left() < 1) return fail(), 0;
    return *pos_++;
  }
  std::u16string text() {
    std::u16string s;
    for (;;) {
      WORD c = u16();
      if (!ok_ || c == 0) return s;
      s.push_back(static_cast<char16_t>(c));
    }
  }
  std::u16string counted(DWORD count) {
    std::u16string s;
    if (left() / 2 < count) return fail(), s;
    s.resize(count);
    std::memcpy(s.data(), pos_, 2 * count);
    pos_ += 2 * count;
    return s;
  }
  sz_or_ord field() {
    if (left() >= 2 && pos_[0] == 0xFF && pos_[1] == 0xFF) {
      pos_ += 2;
      return sz_or_ord::of_number(u16());
    }
    return sz_or_ord::of_text(text());
  }
  void bytes(BYTE* out, DWORD n) {
    if (left() < n) return fail();
    if (n == 0) return;  // an empty buffer may have no address at all
    std::memcpy(out, pos_, n);
    pos_ += n;
  }

 private:
  void fail() {
    ok_ = false;
    pos_ = end_;
  }
  const BYTE* start_;
  const BYTE* pos_;
  const BYTE* end_;
  bool ok_ = true;
};

inline BYTE* put16(BYTE* p, WORD v) {
  std::memcpy(p, &v, 2);
  return p + 2;
}
inline BYTE* put32(BYTE* p, DWORD v) {
  std::memcpy(p, &v, 4);
  return p + 4;
}
inline BYTE* put_chars(BYTE* p, const std::u16string& s) {
  if (!s.empty()) std::memcpy(p, s.data(), 2 * s.size());
  return p + 2 * s.size();
}
inline BYTE* put_text(BYTE* p, const std::u16string& s) { return put16(put_chars(p, s), 0); }
inline BYTE* put_field(BYTE* p, const sz_or_ord& f) {
  return f.is_number ? put16(put16(p, 0xFFFF), f.number) : put_text(p, f.text);
}

}  // namespace hb_rc
