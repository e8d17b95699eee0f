// One request on the channel: tagged record, message, checked read.
#include "transfer_channel.h"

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

bool take_transfer_record(shared_section& section, LPARAM lparam, transfer_snapshot* out) {
  auto* record = static_cast<const transfer_record*>(section.lock(transfer_lock_wait));
  if (!record) return false;
  read_transfer_record(record, out);
  section.unlock();
  return transfer_tag_matches(out->tag, lparam);
}
