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

// The receiver's read of the record its message announced: under the
// mutex, only when field 0 is the message's tag (lParam 0: untagged, taken
// as is). False on time-out or for another writer's record.
bool take_transfer_record(shared_section& section, LPARAM lparam, transfer_snapshot* out);
