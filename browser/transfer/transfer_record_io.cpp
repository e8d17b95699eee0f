// The channel's record: checked writing, snapshot reading and tags.
#include "transfer_record_io.h"

#include <cstring>

// Moves records between shared memory and private snapshots. The writer makes its checks before it
// touches the record, so a refused write leaves the old one whole. The reader copies header and
// payload, and the snapshot functions judge the copied length before they hand out a value or
// text. Tags come from one counter per process and are compared by transfer_tag_matches.
bool write_transfer_record(transfer_record* record, uint32_t tag, uint32_t sender,
                           const void* payload, DWORD length) {
  if (!record || length > transfer_payload_size || (length && !payload)) return false;
  record->tag = tag;
  record->sender = sender;
  record->length = length;
  if (length) std::memcpy(record->payload, payload, length);
  return true;
}

void read_transfer_record(const transfer_record* record, transfer_snapshot* out) {
  out->tag = record->tag;
  out->sender = record->sender;
  // The copy bounds the payload below, so a later change of the shared length has no effect. It is
  // kept unclipped, which lets snapshot_text refuse a length beyond the payload.
  out->length = record->length;
  // Another process wrote the length: never copy past the record.
  DWORD bytes = out->length < transfer_payload_size ? out->length : transfer_payload_size;
  std::memcpy(out->payload, record->payload, bytes);
  if (bytes < transfer_payload_size)
    std::memset(out->payload + bytes, 0, transfer_payload_size - bytes);
}

bool snapshot_u32(const transfer_snapshot& snapshot, uint32_t* value) {
  if (snapshot.length != 4) return false;
  std::memcpy(value, snapshot.payload, 4);
  return true;
}

bool snapshot_text(const transfer_snapshot& snapshot, const char** text) {
  const DWORD length = snapshot.length;
  if (length < 1 || length > transfer_payload_size) return false;
  const void* nul = std::memchr(snapshot.payload, 0, length);
  // memchr finds the first NUL, which must be the last byte: "ab" with length 3 passes, while a
  // NUL at index 1 of 4 bytes fails. The text points into the snapshot and lives only as long as
  // it.
  if (nul != snapshot.payload + length - 1) return false;
  *text = reinterpret_cast<const char*>(snapshot.payload);
  return true;
}

transfer_tagger::transfer_tagger() : counter_(static_cast<uint16_t>(GetCurrentProcessId())) {}

uint32_t transfer_tagger::next(UINT message) {
  // Count 0x1234 and message 0x0402 give tag 0x12340402. The count repeats after 65536 calls.
  // Relaxed order is enough, as callers need only distinct counts.
  const uint32_t count = counter_.fetch_add(1, std::memory_order_relaxed) & 0xffff;
  return (count << 16) | (message & 0xffff);
}

transfer_tagger& process_tagger() {
  static transfer_tagger tagger;
  return tagger;
}
