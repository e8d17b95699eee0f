// Messages between processes of the root: each process listens on a local
// socket in the runtime folder; a sent message travels as its number and
// two integers to the process that owns the window, is handed to the owning
// thread's queue, and its result travels back. Only peers of the same user
// are served.
//
// A sending thread keeps one connection per receiving thread. After its
// first message the receiving process hands that connection to the
// receiving thread's endpoint: while that thread sleeps for messages it
// reads the connection itself, one frame at a time; at any other time the
// process's I/O thread reads for it (so a busy thread's senders still hear
// "hung" or "no window"). The I/O thread also serves posts and
// connections not yet handed over.
#pragma once

#include "window/internal.h"
#include "window/shared_windows.h"

namespace hb::win {

// Starts this process's endpoint (once).
void ipc_start();

// A thread's own endpoint, made with its queue and closed when the thread
// ends (its senders then see their connections close).
std::shared_ptr<queue_endpoint> endpoint_create();
void endpoint_close(queue_endpoint& ep);
// The owning thread's sleep: claim takes the endpoint from the I/O thread
// and gives the descriptor to poll (-1 when it has no connections: nothing
// to read, nothing to give back), at once when the wait expects messages; read takes one frame from each ready
// connection into the queues; release hands the endpoint back.
int endpoint_claim(queue_endpoint& ep, bool expect_messages);
void endpoint_read(queue_endpoint& ep);
void endpoint_release(queue_endpoint& ep);
// A wait that does not read the endpoint hands it back to the I/O thread
// at once if the last message wait left it with the thread.
void endpoint_arm_now(queue_endpoint& ep);

// Sends to a window of another process and waits as flags say (SMTO_*;
// timeout_ms INFINITE for SendMessageA). False with the thread's last error
// set on a time-out, a hung or dead receiver or a window that is gone.
bool ipc_send(const window_record& target, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
              UINT timeout_ms, LRESULT* result);
// Whether this thread holds a connection to that thread of another
// process (made by an earlier send, closed when that process ends).
bool ipc_linked(int32_t pid, int32_t tid);
// Posts (or, with notify, sends without waiting) to another process's
// window; thread messages name a thread id and no window.
bool ipc_post(int32_t pid, uint32_t hwnd, int32_t tid, UINT msg, WPARAM wparam, LPARAM lparam, bool notify);

}  // namespace hb::win
