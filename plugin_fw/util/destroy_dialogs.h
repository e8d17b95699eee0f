// destroy_dialogs: ends, from any thread, the dialogs a thread shows above
// an owner window: the chain of the thread's top-level windows each owned
// by the one before, starting at the owner; dialogs of the chain end with
// Cancel, other windows are left. Used by the rule assistants' queue items.
#pragma once

#include <windows.h>

// Traces go to the trace file trace_name (none when null). true when the
// chain is not empty.
bool destroy_dialogs(HWND owner, DWORD thread_id, const char* trace_name);
