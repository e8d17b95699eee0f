// The steps of one request on the channel: writing a tagged record under
// the mutex, sending its message, and the receiver's checked read. Used by
// the bar's client, the servers and their tests.
#pragma once

#include "base/module.h"
#include "transfer_record_io.h"

// How long every side waits for the channel's mutex.
inline constexpr DWORD transfer_lock_wait = 250;
// A record that a live window did not take is written and sent again, so
// often at most.
inline constexpr int transfer_send_attempts = 3;

// Writes the record under the mutex. False when the mutex is missing or
// not had within the wait, or the payload does not fit.
bool put_transfer_record(shared_section& section, uint32_t tag, uint32_t sender,
                         const void* payload, DWORD length);

// Sends a message whose record is written, with its tag as lParam and
// wParam 0. timeout 0 waits for the answer without limit; otherwise the send
// gives up on a hung receiver after timeout milliseconds. answered tells
// whether an answer came.
LRESULT send_transfer_message(HWND window, UINT message, uint32_t tag, DWORD timeout,
                              bool* answered);

// Writes the record and sends its message until the receiver takes it: a
// live receiver that answers 0 read another writer's record, so the record
// is written again under a new tag and sent again, at most
// transfer_send_attempts times. False when the record could not be
// written.
bool send_transfer_record(shared_section& section, HWND window, UINT message, uint32_t sender,
                          const void* payload, DWORD length, DWORD timeout);

// The receiver's read of the record its message announced: under the
// mutex, only when field 0 is the message's tag (lParam 0: untagged, taken
// as is). False on time-out or for another writer's record.
bool take_transfer_record(shared_section& section, LPARAM lparam, transfer_snapshot* out);

// A receiver's reads. A writer's record can be read under another writer's
// message before its own message comes; the reader keeps the last records it
// saw for a few reads, so a record read early is still taken under its own
// message and two writers racing a slow reader do not keep refusing each
// other.
class transfer_reader {
 public:
  // As take_transfer_record, also taking a record seen by an earlier read.
  bool take(shared_section& section, LPARAM lparam, transfer_snapshot* out);

 private:
  static constexpr int kKept = 8;
  // A kept record is forgotten after this many reads, before its writer's
  // tags could come round again.
  static constexpr uint32_t kKeptReads = 64;
  struct kept_record {
    transfer_snapshot record;
    uint32_t read = 0;  // the read that saw it
    bool used = false;
  };
  void keep(const transfer_snapshot& record);
  bool take_kept(uint32_t tag, transfer_snapshot* out);
  // A record taken as it stood is not kept for its message any more.
  void forget(uint32_t tag);

  kept_record kept_[kKept];
  int next_ = 0;
  uint32_t reads_ = 0;
};
