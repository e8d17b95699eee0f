// Writing and reading the channel's record, and the tags that tie a record
// to the message sent after it. Used by the bar's client, the servers and
// their tests; the callers hold the section's mutex around every call.
#pragma once

#include <atomic>
#include <cstdint>

#include "interfaces/browser_transfer.h"

// Writes header and payload. Refuses (false, record untouched) a payload
// longer than the record holds, or a missing payload with a length.
bool write_transfer_record(transfer_record* record, uint32_t tag, uint32_t sender,
                           const void* payload, DWORD length);

// A reader's copy of the record, taken under the mutex so that a later
// writer cannot change it under the reader.
struct transfer_snapshot {
  uint32_t tag = 0;
  uint32_t sender = 0;
  uint32_t length = 0;
  uint8_t payload[transfer_payload_size] = {};
};

// Copies the header and at most the record's payload bytes.
void read_transfer_record(const transfer_record* record, transfer_snapshot* out);
// The u32 payload; false unless the length is exactly 4.
bool snapshot_u32(const transfer_snapshot& snapshot, uint32_t* value);
// The text payload; false unless 1 <= length <= 260 and the only NUL is
// the last byte.
bool snapshot_text(const transfer_snapshot& snapshot, const char** text);

// Whether the record is the one the message announced: lParam 0 is an
// untagged sender, whose record is taken as is.
constexpr bool transfer_tag_matches(uint32_t record_tag, LPARAM lparam) {
  return lparam == 0 || record_tag == static_cast<uint32_t>(lparam);
}

// Tags: the message number in bits 0-15, a per-process counter started from
// the process id in bits 16-31, so that writers of different processes
// rarely meet with the same tag.
class transfer_tagger {
 public:
  transfer_tagger();
  explicit transfer_tagger(uint16_t start) : counter_(start) {}
  uint32_t next(UINT message);

 private:
  std::atomic<uint32_t> counter_;
};
// The process's tagger.
transfer_tagger& process_tagger();
