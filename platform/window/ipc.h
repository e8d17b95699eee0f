// Messages between processes of the root: each process listens on a local
// socket in the runtime folder; a sent message travels as its number and
// two integers to the process that owns the window, is handed to the owning
// thread's queue, and its result travels back. Only peers of the same user
// are served.
#pragma once

#include "window/internal.h"
#include "window/shared_windows.h"

namespace hb::win {

// Starts this process's endpoint (once).
void ipc_start();

// Sends to a window of another process and waits as flags say (SMTO_*;
// timeout_ms INFINITE for SendMessageA). False with the thread's last error
// set on a time-out, a hung or dead receiver or a window that is gone.
bool ipc_send(const window_record& target, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
              UINT timeout_ms, LRESULT* result);
// Posts (or, with notify, sends without waiting) to another process's
// window; thread messages name a thread id and no window.
bool ipc_post(int32_t pid, uint32_t hwnd, int32_t tid, UINT msg, WPARAM wparam, LPARAM lparam, bool notify);

}  // namespace hb::win
