// Fuzz target: records of any bytes in the browser channel's section, each
// announced by a message of the channel with a tag that matches or not,
// read as the host's transfer window and as a bar read them. Each input:
// records of a message byte, a tag choice byte and up to 272 record bytes.
// A record is taken only under its own tag (or untagged), its payload is
// never longer than the record holds, a text is one NUL-ended text within
// its bound, and a host the host takes is a host name.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "transfer_channel.h"
#include "transfer_peers.h"
#include "transfer_record_io.h"

namespace {

shared_section& channel() {
  static shared_section section = [] {
    shared_section s;
    const std::string name = "hbfuzz_transfer_" + std::to_string(GetCurrentProcessId());
    HB_FUZZ_CHECK(s.create(name.c_str(), transfer_section_size));
    return s;
  }();
  return section;
}

void check_taken(const transfer_snapshot& record, LPARAM lparam) {
  if (lparam != 0) HB_FUZZ_CHECK(record.tag == static_cast<uint32_t>(lparam));
  uint32_t value = 0;
  if (snapshot_u32(record, &value)) HB_FUZZ_CHECK(record.length == 4);
  const char* text = nullptr;
  if (!snapshot_text(record, &text)) return;
  HB_FUZZ_CHECK(text != nullptr && record.length >= 1 && record.length <= 260);
  HB_FUZZ_CHECK(std::strlen(text) + 1 == record.length);
}

// What the host's window does with a bar's record: the sender must be a
// bar's pane dialog, a host must be a host name.
void as_host(const transfer_snapshot& record, UINT message) {
  const HWND sender = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.sender));
  if (message == tm_connect) is_bar_dialog(sender);
  if (message != tm_add_to_except && message != tm_site_props && message != tm_active_host) return;
  const char* host = nullptr;
  if (!snapshot_text(record, &host) || !is_valid_host(host)) return;
  for (const char* c = host; *c; ++c)
    HB_FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("-._:", *c) != nullptr);
}

// What a bar does with the host's record: a state's new value.
void as_bar(const transfer_snapshot& record, UINT message) {
  const int index = transfer_state_index(message);
  uint32_t value = 0;
  if (index >= 0 && snapshot_u32(record, &value)) HB_FUZZ_CHECK(index < transfer_state_count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hbfuzz::use_private_root();
  channel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  shared_section& section = channel();
  hbfuzz::input in(data, size);
  transfer_reader host, bar;
  uint32_t earlier_tag = 0;
  while (!in.empty()) {
    const UINT message = transfer_first_message + in.byte() % (transfer_last_message - transfer_first_message + 1);
    const uint8_t choice = in.byte();
    transfer_record image{};
    for (size_t i = 0; i < sizeof image && !in.empty(); ++i) reinterpret_cast<uint8_t*>(&image)[i] = in.byte();
    void* view = section.lock(transfer_lock_wait);
    HB_FUZZ_CHECK(view != nullptr);
    std::memcpy(view, &image, sizeof image);
    section.unlock();
    const uint32_t tags[4] = {0, image.tag, image.tag + 1, earlier_tag};
    const LPARAM lparam = static_cast<LPARAM>(tags[choice % 4]);
    earlier_tag = image.tag;
    transfer_snapshot record;
    if (host.take(section, lparam, &record)) {
      check_taken(record, lparam);
      as_host(record, message);
    }
    if (bar.take(section, lparam, &record)) {
      check_taken(record, lparam);
      as_bar(record, message);
    }
  }
  return 0;
}
