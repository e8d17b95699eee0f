// Messages between processes of the root: each process listens on a local
// socket in the runtime folder, over which its peers post to it and open
// links. Only peers of the same user are served.
//
// A thread that sends to a thread of another process links with it once:
// they hand each other their inboxes (ipc_parts.h), and from then on a
// sent message goes straight into the receiving thread's inbox as its
// number and two integers, and its result straight into the sender's. A
// thread reads its own inbox while it waits; at any other time the
// process's I/O thread reads it for it (so a busy thread's senders still
// hear "hung" or "no window"). The I/O thread also serves posts, opens
// links and tells a waiting sender when its peer is gone.
#pragma once

#include "window/internal.h"
#include "window/shared_windows.h"

namespace hb::win {

// Starts this process's endpoint (once).
void ipc_start();

// A thread's own endpoint, made with its queue and closed when the thread
// ends (its senders then learn that it is gone).
std::shared_ptr<queue_endpoint> endpoint_create();
void endpoint_close(queue_endpoint& ep);
// The owning thread's waits: claim takes the inbox from the I/O thread and
// gives it to sleep on (null when the thread has no inbox: it never talked
// with another process), at once when the wait expects messages; release
// hands it back.
class inbox_ring;
inbox_ring* endpoint_claim(queue_endpoint& ep, bool expect_messages);
void endpoint_release(queue_endpoint& ep);
// A wait that does not read the inbox hands it back to the I/O thread at
// once if the last message wait left it with the thread.
void endpoint_arm_now(queue_endpoint& ep);
// The owner's sleep on the inbox it claimed: one frame, or none when
// timeout_ms (-1: none) passes first; then what came is taken: a request
// goes into the queue, a reply is kept for the send that waits for it.
struct frame;
bool endpoint_wait(inbox_ring& inbox, int timeout_ms, frame* got);
void endpoint_take(const queue_ptr& q, const frame& f);
// Wakes the owner asleep on its inbox (any thread).
void endpoint_wake(queue_endpoint& ep);
// The owner, after a sleep on its inbox (it writes to no link then), lets
// go of its links whose peer ended.
void endpoint_tidy(queue_endpoint& ep);

// Sends to a window of another process and waits as flags say (SMTO_*;
// timeout_ms INFINITE for SendMessageA), for room in the receiver's inbox
// and for the answer, serving what is sent to the thread meanwhile unless
// SMTO_BLOCK. False with the thread's last error set on a time-out, a hung
// or dead receiver or a window that is gone.
bool ipc_send(const window_record& target, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
              UINT timeout_ms, LRESULT* result);
// Answers a message another process sent, where it came from; true when
// the sender slept and was woken for the answer.
bool ipc_answer(const sent_message& sm, LRESULT result, bool failed);
// Whether this thread is linked with that thread of another process (by an
// earlier send; the link ends when that thread or process does).
bool ipc_linked(int32_t pid, int32_t tid);
// Posts (or, with notify, sends without waiting) to another process's
// window; thread messages name a thread id and no window. Never waits:
// false with ERROR_NOT_ENOUGH_QUOTA when the process takes nothing now and
// its quota is used up, ERROR_INVALID_WINDOW_HANDLE (or the invalid thread
// id) when it is gone.
bool ipc_post(int32_t pid, uint32_t hwnd, int32_t tid, UINT msg, WPARAM wparam, LPARAM lparam, bool notify);

}  // namespace hb::win
