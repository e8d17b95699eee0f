// Fuzz target: the client side of log access, the sections the host writes
// for the grid's live rows. The input's first byte picks the copy's size
// and the field limit, then come the reply section's bytes; the same bytes
// are read as a record-change section. Every field read lies wholly inside
// the copy, and a record built from the fields gives each value back.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "grid/live_rows.h"
#include "interfaces/log_access_protocol.h"

namespace {

bool inside(const std::vector<uint8_t>& copy, const void* at, size_t size) {
  const auto* p = static_cast<const uint8_t*>(at);
  return p >= copy.data() && p <= copy.data() + copy.size() && size <= static_cast<size_t>(copy.data() + copy.size() - p);
}

void check_reply(const std::vector<uint8_t>& copy, size_t max_fields) {
  live_result result;
  if (!read_live_result(copy.data(), copy.size(), max_fields, result)) {
    HB_FUZZ_CHECK(result.fields.empty());
    return;
  }
  HB_FUZZ_CHECK(result.fields.size() <= max_fields);
  virtual_query record;
  for (size_t i = 0; i < result.fields.size(); ++i) {
    const live_field& f = result.fields[i];
    HB_FUZZ_CHECK(inside(copy, f.label, std::strlen(f.label) + 1));
    HB_FUZZ_CHECK(std::strlen(f.label) < channel_capacity::label);
    HB_FUZZ_CHECK(inside(copy, f.value, f.length));
    record.set_field(static_cast<uint32_t>(i), f.value, f.length);
  }
  for (size_t i = 0; i < result.fields.size(); ++i) {
    const live_field& f = result.fields[i];
    std::vector<uint8_t> back(f.length + 1);
    uint32_t size = static_cast<uint32_t>(back.size());
    record.get_field(static_cast<uint32_t>(i), back.data(), &size);
    if (f.length > 0) HB_FUZZ_CHECK(size == f.length && std::memcmp(back.data(), f.value, f.length) == 0);
  }
}

void check_change(const std::vector<uint8_t>& copy) {
  std::string table;
  if (!read_change_table(copy.data(), copy.size(), table)) return;
  HB_FUZZ_CHECK(table.size() < channel_capacity::name);
  HB_FUZZ_CHECK(table.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const uint8_t shape = in.byte();
  const std::string_view bytes = in.rest();
  // The host's whole section, or a copy cut to the bytes given.
  const size_t length = (shape & 1) ? reply_layout::size : bytes.size();
  std::vector<uint8_t> copy(length, 0);
  if (!copy.empty() && !bytes.empty()) std::memcpy(copy.data(), bytes.data(), std::min(length, bytes.size()));
  check_reply(copy, shape >> 1);
  std::vector<uint8_t> change(copy.begin(), copy.begin() + std::min<size_t>(copy.size(), change_layout::size));
  check_change(change);
  return 0;
}
