// DDE parcels: named sections that carry a message's data to the receiver.
#include "dde/dde_parcel.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace hb::dde {
namespace {

// Moves the data of one message between processes through a named file mapping. The writer appends
// fields to one byte buffer, and send_parcel copies that buffer into a section and sends a window
// message carrying the section's token and size. receive_parcel rebuilds the name from the token
// and copies the bytes out, which has to happen while the sender still waits in its send, because
// the sender closes its handle right after. The reader then takes the fields back in the order
// they were written.
constexpr size_t kMaxParcel = 64u << 20;  // a request or answer never needs more
constexpr UINT kAnswerMs = 10000;
constexpr size_t kMaxField = kMaxParcel;

// Sender and receiver each build the name from the token alone, so both must use the same format.
// It takes 12 + 16 = 28 characters, well within the buffer.
std::string section_name(uint64_t token) {
  char name[64];
  std::snprintf(name, sizeof name, "HbDdeParcel.%016llx", static_cast<unsigned long long>(token));
  return name;
}

}  // namespace

parcel_writer& parcel_writer::u64(uint64_t v) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  buf_.insert(buf_.end(), b, b + 8);
  return *this;
}

parcel_writer& parcel_writer::text(const std::string& s) { return bytes(s.data(), s.size()); }

// The count goes first as eight bytes, so "abc" takes 11 bytes and an empty run takes 8. With n of
// 0, p is never read and may be null.
parcel_writer& parcel_writer::bytes(const void* p, size_t n) {
  u64(n);
  const auto* c = static_cast<const uint8_t*>(p);
  if (n) buf_.insert(buf_.end(), c, c + n);
  return *this;
}

bool parcel_reader::take(size_t n, const uint8_t** p) {
  // Compares n with what is left instead of adding it to at_, since the sum could wrap. With 10
  // bytes and at_ at 8, a take of 8 fails and sets at_ to 11, after which even a take of 0 fails.
  if (at_ > buf_.size() || n > buf_.size() - at_) {
    at_ = buf_.size() + 1;  // every later read fails too
    return false;
  }
  *p = buf_.data() + at_;
  at_ += n;
  return true;
}

bool parcel_reader::u64(uint64_t* v) {
  const uint8_t* p;
  if (!take(8, &p)) return false;
  std::memcpy(v, p, 8);
  return true;
}

bool parcel_reader::text(std::string* s) {
  std::vector<uint8_t> b;
  if (!bytes(&b)) return false;
  s->assign(b.begin(), b.end());
  return true;
}

bool parcel_reader::bytes(std::vector<uint8_t>* out) {
  uint64_t n;
  const uint8_t* p;
  // The count comes from the parcel, so it is bounded before it is narrowed to size_t.
  if (!u64(&n) || n > kMaxField || !take(static_cast<size_t>(n), &p)) return false;
  out->assign(p, p + n);
  return true;
}

bool send_parcel(HWND to, UINT msg, const parcel_writer& p, LRESULT* result) {
  static std::atomic<uint32_t> seq{0};
  const std::vector<uint8_t>& data = p.data();
  if (data.empty() || data.size() > kMaxParcel) return false;
  // The process id in the upper half keeps processes apart and the counter keeps one process's
  // parcels apart: process 0x1234 starts with 0x0000123400000001.
  uint64_t token = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) | ++seq;
  std::string name = section_name(token);
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(data.size()), name.c_str());
  if (!section) return false;
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, data.size());
  if (!view) {
    CloseHandle(section);
    return false;
  }
  std::memcpy(view, data.data(), data.size());
  UnmapViewOfFile(view);
  DWORD_PTR answer = 0;
  // The section must stay open until this returns. On a failure or timeout the return is 0, so
  // callers need the bool to tell that from a receiver that answered 0.
  LRESULT sent = SendMessageTimeoutA(to, msg, static_cast<WPARAM>(token), static_cast<LPARAM>(data.size()),
                                     SMTO_NORMAL, kAnswerMs, &answer);
  CloseHandle(section);
  if (result) *result = static_cast<LRESULT>(answer);
  return sent != 0;
}

bool receive_parcel(WPARAM token, LPARAM size, std::vector<uint8_t>* out) {
  if (size <= 0 || static_cast<size_t>(size) > kMaxParcel) return false;
  std::string name = section_name(static_cast<uint64_t>(token));
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (!section) return false;
  void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  bool ok = view != nullptr;
  if (ok) {
    const auto* p = static_cast<const uint8_t*>(view);
    out->assign(p, p + size);
    UnmapViewOfFile(view);
  }
  CloseHandle(section);
  return ok;
}

}  // namespace hb::dde
