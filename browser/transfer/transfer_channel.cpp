// One request on the channel: tagged record, message, checked read.
#include "transfer_channel.h"

// Carries one request through a shared record that a window message announces. The sender fills
// the record under the section's mutex, releases it and only then sends the message with the
// record's tag as lParam; the receiver locks the section itself, copies the record and compares
// the tags. Between those two locks another writer may replace the record. The sender meets that
// by writing and sending again on an answer of 0, transfer_reader by holding on to records that it
// read under another message.
bool put_transfer_record(shared_section& section, uint32_t tag, uint32_t sender,
                         const void* payload, DWORD length) {
  if (length > transfer_payload_size) return false;
  auto* record = static_cast<transfer_record*>(section.lock(transfer_lock_wait));
  if (!record) return false;
  const bool written = write_transfer_record(record, tag, sender, payload, length);
  section.unlock();
  return written;
}

LRESULT send_transfer_message(HWND window, UINT message, uint32_t tag, DWORD timeout,
                              bool* answered) {
  const LPARAM lparam = static_cast<LPARAM>(tag);
  // SendMessageA cannot tell an answer of 0 from a window that has gone, so IsWindow decides
  // whether the 0 counts as an answer.
  if (timeout == 0) {
    const LRESULT result = SendMessageA(window, message, 0, lparam);
    if (answered) *answered = IsWindow(window) != FALSE;
    return result;
  }
  DWORD_PTR result = 0;
  const bool done =
      SendMessageTimeoutA(window, message, 0, lparam, SMTO_ABORTIFHUNG, timeout, &result) != 0;
  if (answered) *answered = done;
  return done ? static_cast<LRESULT>(result) : 0;
}

bool send_transfer_record(shared_section& section, HWND window, UINT message, uint32_t sender,
                          const void* payload, DWORD length, DWORD timeout) {
  for (int attempt = 0; attempt < transfer_send_attempts; ++attempt) {
    const uint32_t tag = process_tagger().next(message);
    if (!put_transfer_record(section, tag, sender, payload, length)) return false;
    bool answered = false;
    // Only an answer of 0 leads to another round. After the last round the result is still true,
    // since it speaks of the writing and not of the taking.
    if (send_transfer_message(window, message, tag, timeout, &answered) || !answered) break;
  }
  return true;
}

// out is filled even when the tag does not match, so only the return value tells whether it may be
// used.
bool take_transfer_record(shared_section& section, LPARAM lparam, transfer_snapshot* out) {
  auto* record = static_cast<const transfer_record*>(section.lock(transfer_lock_wait));
  if (!record) return false;
  read_transfer_record(record, out);
  section.unlock();
  return transfer_tag_matches(out->tag, lparam);
}

bool transfer_reader::take(shared_section& section, LPARAM lparam, transfer_snapshot* out) {
  auto* record = static_cast<const transfer_record*>(section.lock(transfer_lock_wait));
  if (!record) return false;
  read_transfer_record(record, out);
  section.unlock();
  ++reads_;
  if (transfer_tag_matches(out->tag, lparam)) {
    // The same record may have been kept by an earlier read; dropping that copy stops it from
    // being taken a second time.
    forget(out->tag);
    return true;
  }
  // keep copies *out before take_kept may overwrite it with the record that belongs to this
  // message.
  keep(*out);
  return take_kept(static_cast<uint32_t>(lparam), out);
}

void transfer_reader::keep(const transfer_snapshot& record) {
  if (record.tag == 0) return;  // an untagged writer's record names no message
  for (kept_record& k : kept_)
    if (k.used && k.record.tag == record.tag) {
      k.record = record;
      k.read = reads_;
      return;
    }
  // The slots form a ring: next_ runs from 0 to 7 and starts over, so the ninth record kept
  // replaces the first.
  kept_[next_] = kept_record{record, reads_, true};
  next_ = (next_ + 1) % kKept;
}

void transfer_reader::forget(uint32_t tag) {
  for (kept_record& k : kept_)
    if (k.used && k.record.tag == tag) k.used = false;
}

bool transfer_reader::take_kept(uint32_t tag, transfer_snapshot* out) {
  for (kept_record& k : kept_) {
    if (!k.used) continue;
    // A record seen at read 10 can still be taken at read 74 and is dropped at read 75. The
    // unsigned difference stays right when reads_ wraps round.
    if (reads_ - k.read > kKeptReads) {
      k.used = false;
      continue;
    }
    if (k.record.tag != tag) continue;
    *out = k.record;
    k.used = false;  // a record is taken once
    return true;
  }
  return false;
}
