// How DDE messages carry their data between processes: the sender writes a
// parcel (numbers, texts and bytes) into a named section that lives while
// its message is sent; the receiver copies it out, bounded, before it
// answers. No handle of one process is ever used by another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace hb::dde {

class parcel_writer {
 public:
  parcel_writer& u64(uint64_t v);
  parcel_writer& text(const std::string& s);
  parcel_writer& bytes(const void* p, size_t n);
  const std::vector<uint8_t>& data() const { return buf_; }

 private:
  std::vector<uint8_t> buf_;
};

// Reads fields in the order written; every read after a short one fails.
class parcel_reader {
 public:
  explicit parcel_reader(std::vector<uint8_t> buf) : buf_(std::move(buf)) {}
  bool u64(uint64_t* v);
  bool text(std::string* s);
  bool bytes(std::vector<uint8_t>* out);

 private:
  bool take(size_t n, const uint8_t** p);
  std::vector<uint8_t> buf_;
  size_t at_ = 0;
};

// Sends msg with the parcel to a window of any process of the root and
// waits (at most a few seconds) for its answer; false when the window is
// gone or does not answer.
bool send_parcel(HWND to, UINT msg, const parcel_writer& p, LRESULT* result);
// The receiving side, with the message's wParam and lParam.
bool receive_parcel(WPARAM token, LPARAM size, std::vector<uint8_t>* out);

}  // namespace hb::dde
